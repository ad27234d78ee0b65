#include "wizard/BenchRun.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <utility>

#include "hid/HidIO.h"
#include "package/PackageShelf.h"
#include "platform/Diagnostics.h"
#include "platform/UpdateLock.h"
#include "texts/UserTexts.h"
#include "wizard/BenchWorker.h"
#include "wizard/PackageFileName.h"
#include "wizard/AttachedDevices.h"
#include "wizard/RunPackages.h"
#include "wizard/WatchPlan.h"
#include "wizard/Workers.h"
#include "wizard/ExitCodes.h"

namespace {

// Listing the devices costs the bus a little; an interrupt is looked at more often.
constexpr uint32_t kListEveryMs = 500;
constexpr uint32_t kLookEveryMs = 100;

WorkerOptions WorkerOptionsOf(const BenchOptions& options, RecordsWarningOnce& recordsWarning)
{
    return {options.verify, options.expectedSha256, options.records, &recordsWarning,
            options.retries, options.deviceDone, options.stopping};
}

// The device as a run is to start it: with the package its kind takes.
DeviceRun FirstAttemptAt(const HidDeviceInfo& device)
{
    DeviceRun run;
    run.device = device;
    run.package = PackageFileNameFor(device.releaseNumber);
    return run;
}

// Says a run's records have no place, once, before any device could say so again.
void SayRecordsWarning(DeviceDisplay& display, const std::string& warning, RecordsWarningOnce& once)
{
    if (once.First(warning))
        display.PrintLine(warning);
}

std::vector<DeviceRun> Joined(const std::vector<std::vector<DeviceRun>>& devices)
{
    std::vector<DeviceRun> runs;
    for (const std::vector<DeviceRun>& device : devices)
        runs.insert(runs.end(), device.begin(), device.end());
    return runs;
}

struct WatchedDevice {
    // Loaded for this device alone: a package file replaced during a long
    // watch is what the next device gets.
    std::unique_ptr<PackageShelf> packages;
    DeviceRun first;
    std::vector<DeviceRun> attempts;  // once `over`
    int row = 0;
    std::thread worker;
    std::atomic<bool> over{false};
};

// The devices of a watch: started as they come, collected as they end.
class WatchedDevices {
public:
    WatchedDevices(RunContext& context, const PackagePlaces& places, WatchDeviceDisplay& display,
                   const WorkerOptions& options, PackageShelf::LoadSeen packageSeen)
        : m_context(context), m_places(places), m_display(display), m_options(options),
          m_packageSeen(std::move(packageSeen))
    {
    }
    ~WatchedDevices()
    {
        for (auto& device : m_devices)
            if (device->worker.joinable())
                device->worker.join();
    }

    void StartNewDevices()
    {
        for (const HidDeviceInfo& device : Newcomers())
            Start(device);
    }

    // While the watch ends no device is started: one plugged in meanwhile is
    // named, so that no device leaves the bench thought updated.
    void NoteUnstarted()
    {
        for (const HidDeviceInfo& device : Newcomers()) {
            DeviceRun run = FirstAttemptAt(device);
            run.started = false;
            m_unstarted.push_back({run});
            m_plan.Finished(device.location);
            m_display.PrintLine(device.location + "：" + kNotStartedAfterStop);
        }
        // Those attached beyond the number a run opens were never listed:
        // named too, with what to do.
        const std::vector<HidDeviceInfo> every = ListEveryAttachedDevice(m_context.hid);
        for (size_t i = CHidIO::kMaxDevices; i < every.size(); ++i) {
            if (m_plan.Knows(every[i].location) || !m_leftOut.insert(every[i].location).second)
                continue;
            DeviceRun run = FirstAttemptAt(every[i]);
            run.started = false;
            run.message = NotStartedBeyondLimitText(CHidIO::kMaxDevices);
            m_unstarted.push_back({run});
            m_display.PrintLine(every[i].location + "：" + run.message);
        }
    }

    // Devices attached beyond the number a run opens, named at the end.
    bool LeftOut() const { return !m_leftOut.empty(); }

    // Joins the workers that are done and shows their results.
    void CollectEnded()
    {
        for (auto& device : m_devices) {
            if (!device->over.load() || !device->worker.joinable())
                continue;
            device->worker.join();
            // A long watch keeps no package of the devices it is done with:
            // each is as large as the flash it fills.
            device->packages.reset();
            const DeviceRun& run = device->attempts.back();
            m_plan.Finished(run.device.location);
            m_display.Ended(device->row, run.outcome == UpdateOutcome::Success, DoneText(run));
        }
    }

    int InProgress() const { return m_plan.InProgress(); }

    std::vector<std::vector<DeviceRun>> Results() const
    {
        std::vector<std::vector<DeviceRun>> runs;
        for (const auto& device : m_devices)
            runs.push_back(device->attempts);
        runs.insert(runs.end(), m_unstarted.begin(), m_unstarted.end());
        return runs;
    }

private:
    // The devices listed now that the plan has not seen (or saw unplugged).
    std::vector<HidDeviceInfo> Newcomers()
    {
        const std::vector<HidDeviceInfo> present = ListAttachedDevices(m_context.hid);
        std::vector<std::string> locations;
        for (const HidDeviceInfo& device : present)
            locations.push_back(device.location);
        std::vector<HidDeviceInfo> newcomers;
        for (const std::string& location : m_plan.Listed(locations))
            newcomers.push_back(*std::find_if(present.begin(), present.end(), [&](const HidDeviceInfo& device) {
                return device.location == location;
            }));
        return newcomers;
    }

    void Start(const HidDeviceInfo& info)
    {
        auto device = std::make_unique<WatchedDevice>();
        device->packages = std::make_unique<PackageShelf>(m_places, m_context.clock, m_packageSeen);
        device->first = FirstAttemptAt(info);
        device->row = m_display.Started(info.location);
        WatchedDevice* watched = device.get();
        device->worker = std::thread([this, watched] {
            const WorkerSetup setup{m_context, m_display, *watched->packages, m_places, m_options};
            watched->attempts = RunWorker(setup, watched->row, watched->first);
            watched->over = true;
        });
        m_devices.push_back(std::move(device));
    }

    RunContext& m_context;
    const PackagePlaces m_places;
    WatchDeviceDisplay& m_display;
    const WorkerOptions m_options;
    const PackageShelf::LoadSeen m_packageSeen;
    WatchPlan m_plan;
    std::vector<std::unique_ptr<WatchedDevice>> m_devices;
    std::vector<std::vector<DeviceRun>> m_unstarted;
    std::set<std::string> m_leftOut;  // their locations
};

} // namespace

BenchRun::BenchRun(BenchKind kind, RunContext& context, const PackagePlaces& places, const std::string& lockPath,
                   BenchOptions options)
    : m_kind(kind), m_context(context), m_places(places), m_lockPath(lockPath), m_options(std::move(options))
{
}

BenchRun::~BenchRun() = default;

void BenchRun::Say(const std::string& line)
{
    std::lock_guard lock(m_sayMutex);
    if (m_display)
        m_display->PrintLine(line);
    else
        m_unsaid.push_back(line);
}

void BenchRun::SayThrough(DeviceDisplay& display)
{
    std::lock_guard lock(m_sayMutex);
    m_display = &display;
    for (const std::string& line : m_unsaid)
        display.PrintLine(line);
    m_unsaid.clear();
}

std::string BenchRun::RefusedPackageOf(PackageShelf& shelf, const std::vector<HidDeviceInfo>& devices)
{
    return RefusedPackage(shelf, devices, m_options.expectedSha256);
}

BenchStart BenchRun::Start()
{
    BenchStart start;
    // Reads of status and the reports of an update must not cross on a
    // device, nor two updates: held from before the devices are listed
    // until the run is over.
    m_lock = std::make_unique<UpdateLock>(m_lockPath, m_context.diagnostics);
    if (!m_lock->Held()) {
        start.kind = BenchStart::Kind::Locked;
        start.message = kMsgAnotherUpdateRunning;
        start.exitCode = ExitCodeOf(UpdateOutcome::Locked);
        if (m_kind == BenchKind::SideBySide)
            for (const HidDeviceInfo& device : ListAttachedDevices(m_context.hid)) {
                DeviceRun locked = FirstAttemptAt(device);
                locked.outcome = UpdateOutcome::Locked;
                start.devices.push_back(locked);
            }
        return start;
    }
    // A package that cannot be used is refused once, here, rather than by
    // every device that takes it; the packages used are said as they load.
    const auto refused = [&](const std::string& message) {
        start.kind = BenchStart::Kind::PackageRefused;
        start.message = message;
        start.exitCode = ExitCodeOf(UpdateOutcome::PackageLoadFailed);
        return start;
    };
    if (m_kind != BenchKind::Status)
        m_packagesInUse = std::make_unique<PackagesInUse>(
            [this](const std::string& line) {
                if (m_options.sayPackages)
                    Say(line);
            },
            m_options.expectedSha256);
    // A watch waits for its devices: none need be there yet. Those here now
    // have their packages loaded first.
    if (m_kind == BenchKind::Watch) {
        PackageShelf first(m_places, m_context.clock, m_packagesInUse->Seen());
        if (const std::string message = RefusedPackageOf(first, ListAttachedDevices(m_context.hid)); !message.empty())
            return refused(message);
        return start;
    }
    // status reads each device on its own, so it reads them all; an update
    // opens at most kMaxDevices, and names the others as left out.
    for (const HidDeviceInfo& device : ListEveryAttachedDevice(m_context.hid)) {
        DeviceRun run = FirstAttemptAt(device);
        if (m_kind == BenchKind::Status || m_devices.size() < static_cast<size_t>(CHidIO::kMaxDevices)) {
            m_devices.push_back(run);
            continue;
        }
        run.started = false;
        run.message = NotStartedBeyondLimitText(CHidIO::kMaxDevices);
        m_leftOut.push_back(run);
    }
    if (m_devices.empty()) {
        start.kind = BenchStart::Kind::NoDevice;
        start.message = m_kind == BenchKind::Status ? kStatusNoDeviceText : kMsgDeviceNotFound;
        start.exitCode = ExitCodeOf(UpdateOutcome::NoDevice);
        return start;
    }
    if (m_kind == BenchKind::SideBySide) {
        // Devices of one kind share one loaded package.
        m_packages = std::make_unique<PackageShelf>(m_places, m_context.clock, m_packagesInUse->Seen());
        std::vector<HidDeviceInfo> devices;
        for (const DeviceRun& device : m_devices)
            devices.push_back(device.device);
        if (const std::string message = RefusedPackageOf(*m_packages, devices); !message.empty())
            return refused(message);
    }
    start.devices = m_devices;
    return start;
}

BenchEnd BenchRun::UpdateSideBySide(DeviceDisplay& display)
{
    SayThrough(display);
    RecordsWarningOnce recordsWarning;
    SayRecordsWarning(display, m_options.recordsWarning, recordsWarning);
    if (!m_leftOut.empty())
        display.PrintLine(BeyondLimitNotice(static_cast<int>(m_leftOut.size()), CHidIO::kMaxDevices));
    const WorkerSetup setup{m_context, display, *m_packages, m_places, WorkerOptionsOf(m_options, recordsWarning)};
    std::vector<std::vector<DeviceRun>> attempts(m_devices.size());
    bool noticeShown = false;
    {
        Workers workers;
        for (size_t i = 0; i < m_devices.size(); ++i)
            workers.Start([&, i] {
                attempts[i] = RunWorker(setup, static_cast<int>(i), m_devices[i]);
                display.DeviceDone(static_cast<int>(i));
            });
        workers.WaitAll([&] {
            if (m_options.stopping() && !std::exchange(noticeShown, true))
                display.PrintLine(kFlashInterruptNoticeDevices);
        });
    }
    display.Finish();
    BenchEnd end;
    end.attempts = Joined(attempts);
    end.exitCode = HighestExitCode(OutcomesOf(end.attempts));
    // A script that ends its bench on 0 must not take these as updated: they
    // are told to run again, as after a failed update.
    if (!m_leftOut.empty())
        end.exitCode = std::max(end.exitCode, kExitUpdateFailed);
    end.attempts.insert(end.attempts.end(), m_leftOut.begin(), m_leftOut.end());
    return end;
}

BenchEnd BenchRun::Watch(WatchDeviceDisplay& display)
{
    SayThrough(display);
    display.PrintLine(kFlashWatchingText);
    RecordsWarningOnce recordsWarning;
    SayRecordsWarning(display, m_options.recordsWarning, recordsWarning);
    Clock& clock = m_context.clock;
    BenchEnd end;
    bool leftOut = false;
    {
        WatchedDevices watch(m_context, m_places, display, WorkerOptionsOf(m_options, recordsWarning),
                             m_packagesInUse->Seen());
        bool noticeShown = false;
        for (uint32_t sinceListing = kListEveryMs;; sinceListing += kLookEveryMs) {
            watch.CollectEnded();
            if (m_options.stopping()) {
                const bool ending = watch.InProgress() == 0;
                if (ending || sinceListing >= kListEveryMs) {
                    sinceListing = 0;
                    watch.NoteUnstarted();
                }
                // Ending at once when no device is being updated needs no notice.
                if (ending)
                    break;
                if (!std::exchange(noticeShown, true))
                    display.PrintLine(kFlashWatchStoppingNotice);
            } else if (sinceListing >= kListEveryMs) {
                sinceListing = 0;
                watch.StartNewDevices();
            }
            clock.Sleep(kLookEveryMs);
        }
        end.attempts = Joined(watch.Results());
        leftOut = watch.LeftOut();
    }
    display.Finish();
    end.exitCode = HighestExitCode(OutcomesOf(end.attempts));
    // As with --parallel: a script must not take them as updated.
    if (leftOut)
        end.exitCode = std::max(end.exitCode, kExitUpdateFailed);
    return end;
}

StatusEnd BenchRun::ReadStatus(const std::function<void(const StatusRow&)>& read)
{
    // Devices of one kind are compared with one loaded package.
    PackageShelf packages(m_places, m_context.clock);
    std::set<std::string> packagesTold;
    StatusEnd end;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        StatusRow row;
        row.status = CheckDeviceStatus(m_context, packages, m_options.expectedSha256, m_devices[i].device,
                                       static_cast<int>(i));
        const DeviceStatus& status = row.status;
        const bool packageProblem = status.kind == DeviceStatus::Kind::PackageNotLoaded ||
                                    status.kind == DeviceStatus::Kind::PackageRefused;
        if (packageProblem && packagesTold.insert(status.packagePath).second)
            row.message = status.message;
        row.line = StatusLine(status);
        row.verdict = StatusVerdict(status);
        DiagPrintf(m_context.diagnostics, "kt7-flash status: %s\n", row.line.c_str());
        end.exitCode = std::max(end.exitCode, status.exitCode);
        read(row);
        end.rows.push_back(std::move(row));
    }
    return end;
}
