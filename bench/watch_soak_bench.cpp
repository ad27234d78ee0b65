// A long `kt7-flash update --watch --retry 1` at a dealer's bench: devices
// plugged in one after another, one in twenty with a fault, each unplugged
// once the watch has counted it, on a virtual clock. Then:
// - the records file holds a line per attempt: as many as the rows of the
//   watch's result table, and as many as the faults planned make;
// - the heap in use after the last device is within 10 % of what it was
//   after the 50th. The heap (mallinfo2: bytes the program holds) is what a
//   leak grows; the resident size also moves with the allocator's caching
//   and the arenas of the workers' threads, so it is reported, not checked;
// - as many files are open after the watch as before it.
// A check that fails ends the benchmark with an error.
//
// The test suite runs it with 60 devices; the long runs (300 and 1000):
//   build/bench/watch_soak_bench --benchmark_filter=devices:300

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/options/Options.h"
#include "cli/verbs/Commands.h"
#include "package/PackageSearch.h"
#include "package/PackageWriter.h"
#include "platform/Clock.h"
#include "device/FlashGeometry.h"
#include "platform/LogFile.h"
#include "platform/Prompter.h"
#include "platform/RunContext.h"
#include "platform/SystemHold.h"
#include "records/RecordsReading.h"
#include "sim/SimConfig.h"
#include "sim/SimulatedBackend.h"
#include "texts/UserTexts.h"

namespace {

constexpr int kMemoryCheckpoint = 50;  // the device after which the heap is first taken
constexpr double kMemoryTolerance = 0.10;
// Ports the devices without a fault are plugged into in turn; each faulty
// device has a port of its own, as its fault fires once, counted from the
// port's first report.
constexpr int kPorts = 8;
constexpr int kFaultEvery = 20;
constexpr uint64_t kFaultAfterReports = 600;  // in the middle of the main program's pages
// Listings of the watch between one device's unplugging and the next one's
// arrival: the watch sees the port empty before a device is there again.
constexpr int kGapTicks = 10;
// A device that the watch has not counted within this much virtual time is
// taken as lost: the run ends and fails.
constexpr uint64_t kDeviceLimitMs = 30 * 60 * 1000;

enum class Fault { None, Drop, Stall, Unplug };

// One device in twenty fails, the kinds in turn: a loose plug (fails once,
// then goes through), a hung device (fails both attempts) and one pulled out
// for good (not back within the retry's wait: one attempt).
Fault FaultOf(int device)
{
    if (device % kFaultEvery != kFaultEvery / 2)
        return Fault::None;
    constexpr Fault kinds[] = {Fault::Drop, Fault::Stall, Fault::Unplug};
    return kinds[(device / kFaultEvery) % 3];
}

int AttemptsOf(Fault fault)
{
    return fault == Fault::Drop || fault == Fault::Stall ? 2 : 1;
}

// The simulated device (port) the n-th device is plugged into.
int PortOf(int device)
{
    return FaultOf(device) == Fault::None ? device % kPorts : kPorts + device / kFaultEvery;
}

int PortCount(int devices)
{
    return kPorts + (devices + kFaultEvery - 1) / kFaultEvery;
}

std::string SimulateText(int devices)
{
    std::string text = "reattach=0;devices=" + std::to_string(PortCount(devices));
    for (int device = 0; device < devices; ++device) {
        const char* key = nullptr;
        switch (FaultOf(device)) {
        case Fault::None:
            continue;
        case Fault::Drop:
            key = "drop";
            break;
        case Fault::Stall:
            key = "stall";
            break;
        case Fault::Unplug:
            key = "unplug";
            break;
        }
        text += ";" + std::string(key) + "=" + std::to_string(PortOf(device)) + "@" +
                std::to_string(kFaultAfterReports);
    }
    return text;
}

constexpr uint32_t kMainAddress = kAreaWindowStart;
constexpr size_t kMainSize = 128 * 1024;

std::vector<uint8_t> PackageFile()
{
    PackageSpec contents;
    std::vector<uint8_t> bytes(kMainSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    contents.main = PackageArea{bytes, kMainAddress, "B001"};
    contents.keyBlock = MakeKeyBlock(7);
    return BuildPackageFile(contents);
}

// A port's flash as full as an update leaves it. Every port starts so, and
// is filled again once its device is unplugged, whatever a fault left
// written or erased: the simulator's memory is then the same at every
// count of devices, and what the heap gains is the watch's.
void FillFlash(SimFirmware& firmware)
{
    static const std::vector<uint8_t> written(kMainAddress - kFlashBase + kMainSize, 0);
    firmware.PokeFlash(0, written.data(), written.size());
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt7-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

int OpenFiles()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Standard output or error into a file until Restore().
class Redirect {
public:
    Redirect(int fd, const std::string& path)
        : m_fd(fd), m_saved(::dup(fd)), m_file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
        if (m_saved < 0 || m_file < 0 || ::dup2(m_file, fd) < 0)
            std::abort();
    }
    ~Redirect() { Restore(); }
    void Restore()
    {
        if (m_saved < 0)
            return;
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        ::close(m_file);
        m_saved = -1;
    }
    // The last `bytes` bytes written so far.
    std::string Tail(size_t bytes) const
    {
        struct stat info {};
        if (::fstat(m_file, &info) != 0)
            return {};
        const off_t from = info.st_size > static_cast<off_t>(bytes) ? info.st_size - static_cast<off_t>(bytes) : 0;
        std::string text(static_cast<size_t>(info.st_size - from), '\0');
        const ssize_t got = ::pread(m_file, text.data(), text.size(), from);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return text;
    }

private:
    int m_fd;
    int m_saved;
    int m_file;
};

// Virtual time; every sleep of the watch's own thread (the one that made
// the clock) is followed by `onWatchSleep`, where the bench acts.
class SoakClock final : public Clock {
public:
    uint32_t TickCount() override { return m_time.TickCount(); }
    void Sleep(uint32_t ms) override
    {
        m_time.Sleep(ms);
        if (std::this_thread::get_id() == m_owner && onWatchSleep)
            onWatchSleep();
    }
    uint64_t NowMs() const { return m_time.NowMs(); }

    std::function<void()> onWatchSleep;

private:
    VirtualClock m_time;
    const std::thread::id m_owner = std::this_thread::get_id();
};

struct Memory {
    size_t heap = 0;
    size_t resident = 0;
};

// The dealer: plugs device n in, waits until the watch's count line has it
// (0 in progress), unplugs it, lets the watch list the empty port, plugs in
// the next; after the last, Ctrl-C.
class Dealer {
public:
    Dealer(SimulatedBackend& backend, SoakClock& clock, const Redirect& errors, int devices)
        : m_backend(backend), m_clock(clock), m_errors(errors), m_devices(devices)
    {
    }

    void OnWatchTick()
    {
        // Ctrl-C is on its way: the watch need not race round until it lands.
        if (m_over) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            return;
        }
        if (m_plugged) {
            if (PluggedDeviceDone()) {
                m_backend.Detach(PortOf(m_next));
                FillFlash(m_backend.Firmware(PortOf(m_next)));
                m_plugged = false;
                ++m_next;
                m_gap = kGapTicks;
            } else if (m_clock.NowMs() - m_pluggedAtMs > kDeviceLimitMs) {
                m_lost = "device " + std::to_string(m_next) + " was never counted by the watch";
                Stop();
            } else {
                // The worker is writing: the watch need not go round faster than it.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            return;
        }
        if (m_gap-- > 0)
            return;
        if (m_next == kMemoryCheckpoint)
            atCheckpoint = {HeapInUse(), ResidentBytes()};
        if (m_next == m_devices) {
            atLast = {HeapInUse(), ResidentBytes()};
            Stop();
            return;
        }
        m_backend.Attach(PortOf(m_next));
        m_plugged = true;
        m_pluggedAtMs = m_clock.NowMs();
    }

    int DevicesDone() const { return m_next; }
    int updated = 0;
    int failed = 0;
    std::optional<Memory> atCheckpoint;
    std::optional<Memory> atLast;
    const std::string& Lost() const { return m_lost; }
    // The watch's time from its start until the last device was done.
    uint64_t StoppedAtMs() const { return m_stoppedAtMs; }

private:
    // The watch's count line says the plugged device is done.
    bool PluggedDeviceDone()
    {
        const std::string tail = m_errors.Tail(512);
        const int done = m_next + 1;
        for (int failures = 0; failures <= done; ++failures) {
            if (tail.find("\n" + WatchCountText(done - failures, failures, 0) + "\n") != std::string::npos) {
                updated = done - failures;
                failed = failures;
                return true;
            }
        }
        return false;
    }
    void Stop()
    {
        m_over = true;
        m_stoppedAtMs = m_clock.NowMs();
        kill(getpid(), SIGINT);
    }

    SimulatedBackend& m_backend;
    SoakClock& m_clock;
    const Redirect& m_errors;
    const int m_devices;
    int m_next = 0;  // the device plugged in or to be plugged in next
    bool m_plugged = false;
    uint64_t m_pluggedAtMs = 0;
    int m_gap = 0;
    bool m_over = false;
    uint64_t m_stoppedAtMs = 0;
    std::string m_lost;
};

// The lines of the file that hold `part` (every line, for an empty one).
int LinesHolding(const std::string& path, const std::string& part)
{
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

void BM_WatchSoak(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    if (PortCount(devices) > SimConfig::kMaxDevices || devices <= kMemoryCheckpoint) {
        state.SkipWithError("the device count is outside what the soak can plug in");
        return;
    }
    int plannedAttempts = 0;
    for (int device = 0; device < devices; ++device)
        plannedAttempts += AttemptsOf(FaultOf(device));

    for (auto _ : state) {
        TempFolder folder;
        {
            std::ofstream package(folder.File("KT7_Down.dat"), std::ios::binary);
            const std::vector<uint8_t> bytes = PackageFile();
            package.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const std::string records = folder.File("records.jsonl");
        std::vector<std::string> args = {"kt7-flash", "update", "--watch", "--retry", "1", "--dir", folder.Path(),
                                         "--records", records, "--station", "soak"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        std::string error;
        const std::optional<CliOptions> options = ParseCliOptions(static_cast<int>(argv.size()), argv.data(), &error);
        SimConfig config;
        if (!options || !ParseSimConfig(SimulateText(devices), &config, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }

        SoakClock clock;
        SimulatedBackend backend(config, clock);
        // Every port starts empty.
        for (int port = 0; port < backend.DeviceCount(); ++port) {
            backend.Detach(port);
            FillFlash(backend.Firmware(port));
        }
        LogFileDiagnostics log(folder.File("kt7-updater.log"), nullptr);
        ConsolePrompter prompter;
        NoSystemHold hold;
        RunContext context{backend, clock, prompter, log, hold};
        const PackagePlaces places{folder.Path(), folder.Path(), folder.Path()};

        std::fflush(stdout);
        std::fflush(stderr);
        const int filesBefore = OpenFiles();
        const auto start = std::chrono::steady_clock::now();
        std::optional<Dealer> dealer;
        {
            Redirect out(STDOUT_FILENO, folder.File("out.txt"));
            Redirect err(STDERR_FILENO, folder.File("err.txt"));
            dealer.emplace(backend, clock, err, devices);
            clock.onWatchSleep = [&] { dealer->OnWatchTick(); };
            RunWatchUpdateCommand(*options, context, places, folder.File("kt7-update.lock"));
            clock.onWatchSleep = nullptr;
            std::fflush(stdout);
            std::fflush(stderr);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int filesAfter = OpenFiles();

        const int tableRows = LinesHolding(folder.File("out.txt"), "sim-");
        const int recordLines = LinesHolding(records, "");
        const RecordsFileContents read = ReadRecordsFile(records);
        const Memory atCheckpoint = dealer->atCheckpoint.value_or(Memory{});
        const Memory atLast = dealer->atLast.value_or(Memory{});

        state.counters["devices"] = dealer->DevicesDone();
        state.counters["updated"] = dealer->updated;
        state.counters["failed"] = dealer->failed;
        state.counters["attempts"] = tableRows;
        state.counters["records_lines"] = recordLines;
        state.counters["heap_at_50"] = static_cast<double>(atCheckpoint.heap);
        state.counters["heap_at_last"] = static_cast<double>(atLast.heap);
        state.counters["heap_growth_per_device"] =
            (static_cast<double>(atLast.heap) - static_cast<double>(atCheckpoint.heap)) / (devices - kMemoryCheckpoint);
        state.counters["rss_at_50"] = static_cast<double>(atCheckpoint.resident);
        state.counters["rss_at_last"] = static_cast<double>(atLast.resident);
        state.counters["fds_before"] = filesBefore;
        state.counters["fds_after"] = filesAfter;
        state.counters["virtual_hours"] = static_cast<double>(dealer->StoppedAtMs()) / 3600e3;
        state.SetIterationTime(seconds);

        std::string failure;
        if (!dealer->Lost().empty())
            failure = dealer->Lost();
        else if (dealer->DevicesDone() != devices)
            failure = "the watch counted " + std::to_string(dealer->DevicesDone()) + " devices";
        else if (tableRows != plannedAttempts)
            failure = "the result table has " + std::to_string(tableRows) + " attempts, the faults make " +
                      std::to_string(plannedAttempts);
        else if (recordLines != tableRows || read.records.size() != static_cast<size_t>(tableRows) ||
                 !read.warnings.empty())
            failure = "the records file holds " + std::to_string(recordLines) + " lines (" +
                      std::to_string(read.records.size()) + " records) for " + std::to_string(tableRows) +
                      " attempts";
        else if (atLast.heap > atCheckpoint.heap * (1 + kMemoryTolerance))
            failure = "the heap grew from " + std::to_string(atCheckpoint.heap) + " bytes after device " +
                      std::to_string(kMemoryCheckpoint) + " to " + std::to_string(atLast.heap) + " after the last";
        else if (filesAfter != filesBefore)
            failure = std::to_string(filesBefore) + " files open before the watch, " + std::to_string(filesAfter) +
                      " after";
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
}
BENCHMARK(BM_WatchSoak)
    ->ArgName("devices")
    ->Arg(60)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
