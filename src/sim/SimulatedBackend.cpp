/*
 * Simulates the HID layer for a configurable set of devices, each a SimFirmware wrapped in a
 * Device record, plus non-matching devices that accept writes and never answer. Enumerate lists
 * the attached devices under paths that change on every re-attach, and Open hands out
 * SimulatedHandle objects whose Write and Read go to HandleWrite and HandleRead under one mutex.
 * Time is kept in m_nowMs, built from the Clock's tick count. Settle applies re-attaches and
 * arrivals whose time has come, and CountReport fires the configured report faults. Each handle
 * carries its device's generation, so a detach makes it fail. Finish, also run by the destructor,
 * saves the flash images and closes the trace.
 */
#include "sim/SimulatedBackend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <new>

#include "device/FlashGeometry.h"
#include "hid/DeviceIdentity.h"
#include "hid/Protocol.h"
#include "hidbackend/UnlocatedDevices.h"
#include "platform/SystemPath.h"
#include "sim/TraceFile.h"

namespace {

// Threshold that no report count reaches, so a fault set to it never fires; as a wait time it
// exceeds every timeout.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// Open tells the two kinds apart by these prefixes, and IndexAfter reads the two digits that
// follow them.
constexpr const char* kOtherPrefix = "sim/0/other-";
constexpr const char* kDevicePrefix = "sim/1/kt7-";
// One MiB of full buffering for the trace, so that one line per report does not cost a write call
// each.
constexpr size_t kTraceBufferSize = 1 << 20;

// Zero-pads to two digits, e.g. 7 gives "07", which is the width IndexAfter expects.
std::string TwoDigits(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// "<prefix>NN..." -> NN, or -1.
int IndexAfter(const std::string& path, const char* prefix, int count)
{
    const size_t length = std::strlen(prefix);
    if (path.size() < length + 2 || path.compare(0, length, prefix) != 0)
        return -1;
    const char high = path[length];
    const char low = path[length + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return -1;
    const int index = (high - '0') * 10 + (low - '0');
    return index < count ? index : -1;
}

// Device 3 in DIR maps to DIR/device3.bin, going through the platform path helpers so non-ASCII
// folder names survive.
std::string FlashFileOf(const std::string& directory, int device)
{
    return PathToUtf8(PathFromUtf8(directory) / ("device" + std::to_string(device) + ".bin"));
}

}  // namespace

// Per-device state of the simulated bus; every field is read and changed only with m_mutex held.
struct SimulatedBackend::Device {
    std::unique_ptr<SimFirmware> firmware;
    bool attached = true;
    bool reattachPending = false;
    uint64_t reattachAtMs = 0;
    bool arrivalPending = false;  // not plugged in yet
    uint64_t arriveAtMs = 0;
    // Compared with the generation a handle was opened under; any mismatch makes that handle's
    // reads and writes return -1.
    uint64_t generation = 0;  // bumped at every detach; older handles fail
    int attaches = 0;         // re-attaches so far; each gives a new path, as a new hidraw node does
    int openHandles = 0;
    // Reports in both directions, counted by CountReport; the four fault thresholds below are
    // compared against it.
    uint64_t reports = 0;
    uint64_t unplugAfter = kNever;
    uint64_t stallAfter = kNever;
    uint64_t dropAfter = kNever;
    uint64_t throwAfter = kNever;
    bool stalled = false;
    bool noReattach = false;
    bool hasPort = true;  // false: no port location (noport=), as under Wine
    uint64_t savedFlashChanges = 0;  // the firmware's change count when the file last matched
    // End of the busy time from erases, in m_nowMs terms; answers wait for it, incoming reports do
    // not.
    uint64_t busyUntilMs = 0;
    uint64_t linkDueMs = 0;  // when the link has carried the last report
    // With inbuf=: the answer reports the host's HID stack holds, unread, and
    // when the device sends the next one of its answer.
    std::deque<std::array<uint8_t, kReportPayloadSize>> inputReports;
    uint64_t nextAnswerMs = 0;
    // Reports the host read since it last wrote one, and whether it has made
    // its pause (pause=) in this answer.
    uint64_t answerReportsRead = 0;
    bool pausedThisAnswer = false;
};

namespace {

// A handle on one of our devices, or (device < 0) on a non-matching one,
// which accepts writes and never answers.
class SimulatedHandle final : public HidDeviceHandle {
public:
    // device is -1 for a non-matching device, whose handle never calls back into the backend.
    SimulatedHandle(SimulatedBackend& backend, int device, uint64_t generation, Clock& clock)
        : m_backend(backend), m_device(device), m_generation(generation), m_clock(clock)
    {
    }
    // Only handles on our devices are counted, so only they report their closing.
    ~SimulatedHandle() override
    {
        if (m_device >= 0)
            m_backend.HandleClosed(m_device, m_generation);
    }

    // A non-matching device takes every write whole, whatever its length.
    int Write(const uint8_t* report, size_t length, uint32_t timeoutMs) override
    {
        if (m_device < 0)
            return static_cast<int>(length);
        return m_backend.HandleWrite(m_device, m_generation, report, length, timeoutMs);
    }

    // A non-matching device never answers: the read uses up its whole timeout and returns 0, as a
    // read that timed out.
    int Read(uint8_t* payload, size_t capacity, uint32_t timeoutMs) override
    {
        if (m_device < 0) {
            m_clock.Sleep(timeoutMs);
            return 0;
        }
        return m_backend.HandleRead(m_device, m_generation, payload, capacity, timeoutMs);
    }

private:
    SimulatedBackend& m_backend;
    int m_device;
    uint64_t m_generation;
    Clock& m_clock;
};

}  // namespace

// Builds every device even when the start fails, so indexes stay valid. Each fault list keeps the
// smallest threshold given for a device.
SimulatedBackend::SimulatedBackend(const SimConfig& config, Clock& clock)
    : m_config(config), m_clock(clock), m_lastTick(clock.TickCount())
{
    m_startError = CheckFlashFolder();
    for (int i = 0; i < m_config.devices; ++i) {
        auto device = std::make_unique<Device>();
        device->firmware = std::make_unique<SimFirmware>(m_config.ReleaseOf(i), m_config.versionText);
        for (const SimReportFault& fault : m_config.unplug)
            if (fault.device == i)
                device->unplugAfter = std::min(device->unplugAfter, fault.afterReports);
        for (const SimReportFault& fault : m_config.stall)
            if (fault.device == i)
                device->stallAfter = std::min(device->stallAfter, fault.afterReports);
        for (const SimReportFault& fault : m_config.drop)
            if (fault.device == i)
                device->dropAfter = std::min(device->dropAfter, std::max<uint64_t>(fault.afterReports, 1));
        for (const SimReportFault& fault : m_config.throws)
            if (fault.device == i)
                device->throwAfter = std::min(device->throwAfter, fault.afterReports);
        device->noReattach =
            std::find(m_config.noReattach.begin(), m_config.noReattach.end(), i) != m_config.noReattach.end();
        device->hasPort = std::find(m_config.noPort.begin(), m_config.noPort.end(), i) == m_config.noPort.end();
        for (const SimBadPage& bad : m_config.badPages)
            if (bad.device == i)
                device->firmware->SetBadPage(bad.page, std::numeric_limits<uint32_t>::max());
        for (const SimBadPage& corrupt : m_config.corruptPages)
            if (corrupt.device == i)
                device->firmware->SetCorruptPage(corrupt.page);
        // unplug=I@0: the device is never there, and no re-attach is pending, so it stays away
        // until Attach.
        if (device->unplugAfter == 0) {
            device->attached = false;
            device->unplugAfter = kNever;
        }
        device->stalled = device->stallAfter == 0;
        // An arrival time of 0 means the device is there from the start, the same as a missing
        // entry.
        if (static_cast<size_t>(i) < m_config.arriveMs.size() && m_config.arriveMs[i] > 0) {
            device->attached = false;
            device->arrivalPending = true;
            device->arriveAtMs = m_config.arriveMs[i];
        }

        // Images are loaded only when the folder passed its check. A missing file leaves the flash
        // erased, and the first failing load becomes the start error.
        if (m_startError.empty() && !m_config.flashDir.empty()) {
            const std::string path = FlashFileOf(m_config.flashDir, i);
            std::error_code code;
            if (std::filesystem::exists(PathFromUtf8(path), code)) {
                std::string error;
                if (!device->firmware->LoadFlash(path, &error) && m_startError.empty())
                    m_startError = "simulated device " + std::to_string(i) + ": " + error;
            }
        }
        // Taken after the load, so an image that is loaded but never changed is not written back.
        device->savedFlashChanges = device->firmware->FlashChanges();
        m_devices.push_back(std::move(device));
    }

    // The trace is not created after a refused start, so bad settings leave no file behind.
    if (m_startError.empty() && !m_config.traceFile.empty())
        OpenTrace();
}

// The folder is the user's: it must be there already, and nothing but the
// images goes into it.
std::string SimulatedBackend::CheckFlashFolder() const
{
    std::error_code code;
    if (m_config.flashDir.empty() || std::filesystem::is_directory(PathFromUtf8(m_config.flashDir), code))
        return {};
    return "flash=" + m_config.flashDir + " is not an existing folder";
}

// The buffer is sized before setvbuf, which must come before any output on the stream. It has to
// outlive the stream, which Finish closes.
void SimulatedBackend::OpenTrace()
{
    const std::string& path = m_config.traceFile;
    if (!(m_trace = OpenTraceFile(path))) {
        m_startError = "trace=" + path + " cannot be created: " + std::strerror(errno);
        return;
    }
    m_traceBuffer.resize(kTraceBufferSize);
    std::setvbuf(m_trace, m_traceBuffer.data(), _IOFBF, m_traceBuffer.size());
}

SimulatedBackend::~SimulatedBackend()
{
    Finish();
}

// Runs once; later calls return true without doing anything. Flash saving comes first and outside
// the lock, because SaveFlashFiles takes m_mutex itself and the mutex is not recursive.
bool SimulatedBackend::Finish(std::string* error)
{
    if (m_finished)
        return true;
    m_finished = true;
    std::string message;
    bool saved = SaveFlashFiles(&message);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_trace) {
        bool written = std::fflush(m_trace) == 0 && !std::ferror(m_trace);
        // errno is kept before fclose can change it; a failing fclose only counts when the flush
        // itself succeeded.
        int savedErrno = errno;
        if (std::fclose(m_trace) != 0 && written) {
            written = false;
            savedErrno = errno;
        }
        m_trace = nullptr;
        // A flash save error takes precedence in the message; a trace error is reported only when
        // the images were saved.
        if (!written && saved) {
            saved = false;
            message = "cannot write the trace " + m_config.traceFile + ": " + std::strerror(savedErrno);
        }
    }
    if (!saved && error)
        *error = message;
    return saved;
}

SimulatedBackend::Device& SimulatedBackend::At(int device)
{
    // vector::at throws std::out_of_range for an index outside the devices.
    return *m_devices.at(static_cast<size_t>(device));
}

// Unsigned 32-bit subtraction survives a tick counter wrap: last 0xFFFFFFF0 and now 0x10 gives 32
// ms. The 64-bit m_nowMs then keeps growing.
void SimulatedBackend::UpdateTime()
{
    const uint32_t tick = m_clock.TickCount();
    m_nowMs += static_cast<uint32_t>(tick - m_lastTick);
    m_lastTick = tick;
}

// A re-attach reboots the firmware and bumps attaches, which gives a new path; a first arrival
// does neither, so its path stays the plain one.
void SimulatedBackend::Settle(Device& device)
{
    if (!device.attached && device.reattachPending && m_nowMs >= device.reattachAtMs) {
        device.attached = true;
        device.reattachPending = false;
        ++device.attaches;
        device.firmware->Reboot();
    }
    if (!device.attached && device.arrivalPending && m_nowMs >= device.arriveAtMs) {
        device.attached = true;
        device.arrivalPending = false;
    }
}

// Bumping the generation fails every open handle, and the zeroed handle count makes their later
// closes no-ops. Erase busy time and held input reports are lost as on a real unplug.
void SimulatedBackend::DetachLocked(Device& device, bool reattach)
{
    device.attached = false;
    ++device.generation;
    device.openHandles = 0;
    device.busyUntilMs = 0;
    device.inputReports.clear();
    device.firmware->Reboot();
    device.reattachPending = reattach;
    device.reattachAtMs = m_nowMs + m_config.reattachMs;
}

// Checked before the current report is counted, so throw=I@3 throws in the first transfer after
// the third report, and only once.
void SimulatedBackend::ThrowWhenDue(Device& device)
{
    if (device.reports < device.throwAfter)
        return;
    device.throwAfter = kNever;
    throw std::bad_alloc();
}

// Order matters: stall, then unplug, then drop. A drop due in the same report as an unplug is
// skipped and its threshold stays armed.
void SimulatedBackend::CountReport(Device& device)
{
    ++device.reports;
    if (device.reports >= device.stallAfter) {
        device.stalled = true;
        device.stallAfter = kNever;
    }
    if (device.reports >= device.unplugAfter) {
        device.unplugAfter = kNever;
        DetachLocked(device, false);
    }
    if (device.attached && device.reports >= device.dropAfter) {
        device.dropAfter = kNever;
        DetachLocked(device, true);
    }
}

// The lock is released while sleeping so other handles and threads keep going; time is refreshed
// afterwards. A zero wait touches neither.
void SimulatedBackend::Wait(std::unique_lock<std::mutex>& lock, uint32_t ms)
{
    if (ms == 0)
        return;
    lock.unlock();
    m_clock.Sleep(ms);
    lock.lock();
    UpdateTime();
}

// Sleeps, then tells whether the handle's device is still there.
bool SimulatedBackend::PayTime(std::unique_lock<std::mutex>& lock, Device& device, uint64_t generation, uint32_t ms)
{
    Wait(lock, ms);
    // The generation check catches a detach made by another thread while the lock was released.
    return device.attached && device.generation == generation;
}

// A report takes a millisecond of link time. Sleeping a millisecond per
// report would add every late wake-up of the host's sleep to the run, so the
// reports are paced against the link's schedule and a late wake-up is made up
// by the next ones. After an idle spell the schedule starts afresh.
bool SimulatedBackend::PayReportTime(std::unique_lock<std::mutex>& lock, Device& device, uint64_t generation)
{
    constexpr uint64_t kMaxCatchUpMs = 5;
    if (device.linkDueMs + kMaxCatchUpMs < m_nowMs)
        device.linkDueMs = m_nowMs;
    device.linkDueMs += kSimReportMs;
    if (device.linkDueMs <= m_nowMs)
        return device.attached && device.generation == generation;
    return PayTime(lock, device, generation, static_cast<uint32_t>(device.linkDueMs - m_nowMs));
}

// busyUntil 1034 and now 1000 with timeout 20 waits 20 ms and gives TimedOut; with timeout 50 it
// sleeps 34 ms, then gives Ready, or Gone if the device left meanwhile.
SimulatedBackend::BusyWait SimulatedBackend::WaitWhileBusy(std::unique_lock<std::mutex>& lock, Device& device,
                                                           uint64_t generation, uint32_t timeoutMs)
{
    if (device.busyUntilMs <= m_nowMs)
        return BusyWait::Ready;
    const uint64_t busy = device.busyUntilMs - m_nowMs;
    if (busy > timeoutMs) {
        Wait(lock, timeoutMs);
        return BusyWait::TimedOut;
    }
    return PayTime(lock, device, generation, static_cast<uint32_t>(busy)) ? BusyWait::Ready : BusyWait::Gone;
}

// One line per report: direction letter, device index, then every byte of the report, report ID
// included, as lowercase hex.
void SimulatedBackend::TraceReport(char direction, int device, const uint8_t* report65)
{
    if (!m_trace)
        return;
    static const char kHex[] = "0123456789abcdef";
    char line[16 + 2 * kReportSize];
    int length = std::snprintf(line, 16, "%c %d ", direction, device);
    for (size_t i = 0; i < kReportSize; ++i) {
        line[length++] = kHex[report65[i] >> 4];
        line[length++] = kHex[report65[i] & 0x0F];
    }
    line[length++] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(length), m_trace);
}

// Returns the length on success. It returns -1 when the device is gone, the handle is stale, the
// length is wrong, the device is stalled (after waiting out the timeout) or the link time ends in
// a detach.
int SimulatedBackend::HandleWrite(int index, uint64_t generation, const uint8_t* report, size_t length,
                                  uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    UpdateTime();
    Device& device = At(index);
    Settle(device);
    if (!device.attached || device.generation != generation || length != kReportSize)
        return -1;
    ThrowWhenDue(device);
    if (device.stalled) {
        Wait(lock, timeoutMs);
        return -1;
    }
    // An erasing device still takes reports (the host sends its handshake
    // read command at once); only its answers wait for the erase.
    if (m_config.timing == SimTiming::Usb && !PayReportTime(lock, device, generation))
        return -1;

    // Reports already due move into the input buffer before the command, because the firmware
    // replaces an unread answer with the new one.
    TraceReport('W', index, report);
    SimFirmware& firmware = *device.firmware;
    SendAnswers(device);
    const bool answering = firmware.HasReportForHost();
    firmware.OnHostReport(report);
    // The pause count restarts with each command.
    device.answerReportsRead = 0;
    device.pausedThisAnswer = false;
    const uint32_t erased = firmware.TakeErasedSectors();
    // Erase time adds on to any busy time still running: three sectors at 34 ms each add 102 ms to
    // the later of now and the current busy end.
    if (erased != 0 && m_config.timing == SimTiming::Usb)
        device.busyUntilMs = std::max(device.busyUntilMs, m_nowMs) + uint64_t(erased) * kSimEraseMsPerSector;
    // A new answer leaves once the device is free, its reports a link
    // frame apart.
    if (!answering && firmware.HasReportForHost())
        device.nextAnswerMs = std::max(m_nowMs, device.busyUntilMs) + kSimReportMs;
    // A RESET detaches the device at once, and it comes back after the re-attach delay unless
    // noreattach is set.
    if (firmware.ResetRequested())
        DetachLocked(device, !device.noReattach);
    // The written report is counted even when a reset just detached the device, and the write
    // still reports success.
    CountReport(device);
    return static_cast<int>(length);
}

// Returns the payload length, 0 when nothing came within the timeout (also when stalled) and -1
// when the device or handle is gone.
int SimulatedBackend::HandleRead(int index, uint64_t generation, uint8_t* payload, size_t capacity,
                                 uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    UpdateTime();
    Device& device = At(index);
    Settle(device);
    if (!device.attached || device.generation != generation)
        return -1;
    ThrowWhenDue(device);
    if (device.stalled) {
        Wait(lock, timeoutMs);
        return 0;
    }
    SendAnswers(device);
    const bool answerPending = !device.inputReports.empty() || device.firmware->HasReportForHost();
    // Pauses once per answer, before its R-th report: with pause=200@3 the third read sleeps 200
    // ms first. Reports falling due meanwhile are moved in afterwards, and may push older ones
    // out.
    if (m_config.pauseMs != 0 && answerPending && !device.pausedThisAnswer &&
        device.answerReportsRead + 1 == m_config.pauseBeforeReport) {
        device.pausedThisAnswer = true;
        if (!PayTime(lock, device, generation, m_config.pauseMs))
            return -1;
        SendAnswers(device);
    }
    // With a bounded input buffer the reports come from what the device already sent; without one,
    // each report is made when the host asks for it.
    if (m_config.inputBuffer != 0)
        return ReadInputBuffer(lock, index, device, generation, payload, capacity, timeoutMs);
    switch (WaitWhileBusy(lock, device, generation, timeoutMs)) {
    case BusyWait::Ready:
        break;
    case BusyWait::TimedOut:
        return 0;
    case BusyWait::Gone:
        return -1;
    }
    SimFirmware& firmware = *device.firmware;
    if (!firmware.HasReportForHost()) {
        Wait(lock, timeoutMs);
        return 0;
    }
    if (m_config.timing == SimTiming::Usb && !PayReportTime(lock, device, generation))
        return -1;

    uint8_t report[kReportSize];
    report[0] = kReportId;
    firmware.PopReportForHost(report + 1);
    return Deliver(index, device, report, payload, capacity);
}

// The report ID is not passed on; at most 64 payload bytes are copied, cut to capacity. The count
// can detach the device, yet this report is still delivered.
int SimulatedBackend::Deliver(int index, Device& device, uint8_t* report65, uint8_t* payload, size_t capacity)
{
    TraceReport('R', index, report65);
    CountReport(device);
    ++device.answerReportsRead;
    const size_t delivered = std::min(capacity, kReportPayloadSize);
    std::memcpy(payload, report65 + 1, delivered);
    return static_cast<int>(delivered);
}

// Only with inbuf=. At timing=usb each report leaves at nextAnswerMs, stepping one link frame, and
// the loop stops at the first one not yet due. At instant the whole answer leaves at once. With
// inbuf=32, an instant answer of 40 reports keeps only the last 32.
void SimulatedBackend::SendAnswers(Device& device)
{
    if (m_config.inputBuffer == 0)
        return;
    SimFirmware& firmware = *device.firmware;
    while (firmware.HasReportForHost()) {
        if (m_config.timing == SimTiming::Usb) {
            if (device.nextAnswerMs > m_nowMs)
                return;
            device.nextAnswerMs += kSimReportMs;
        }
        device.inputReports.emplace_back();
        firmware.PopReportForHost(device.inputReports.back().data());
        if (device.inputReports.size() > m_config.inputBuffer)
            device.inputReports.pop_front();
    }
}

int SimulatedBackend::ReadInputBuffer(std::unique_lock<std::mutex>& lock, int index, Device& device,
                                      uint64_t generation, uint8_t* payload, size_t capacity, uint32_t timeoutMs)
{
    // nextAnswerMs already includes any erase time from HandleWrite, so no separate busy wait is
    // needed here.
    if (device.inputReports.empty()) {
        // Nothing held: wait for the device's next report, if one is coming.
        const uint64_t waitMs = !device.firmware->HasReportForHost() ? kNever
                                : device.nextAnswerMs > m_nowMs      ? device.nextAnswerMs - m_nowMs
                                                                     : 0;
        if (waitMs > timeoutMs) {
            Wait(lock, timeoutMs);
            return 0;
        }
        if (!PayTime(lock, device, generation, static_cast<uint32_t>(waitMs)))
            return -1;
        SendAnswers(device);
        // Still empty after the wait means no report came; the read counts as timed out.
        if (device.inputReports.empty())
            return 0;
    }
    uint8_t report[kReportSize];
    report[0] = kReportId;
    std::memcpy(report + 1, device.inputReports.front().data(), kReportPayloadSize);
    device.inputReports.pop_front();
    return Deliver(index, device, report, payload, capacity);
}

// Closes from a stale generation, or beyond the count, are ignored. Closing the last handle throws
// away unread answers, as closing the device node does.
void SimulatedBackend::HandleClosed(int index, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Device& device = At(index);
    if (device.generation != generation || device.openHandles == 0)
        return;
    if (--device.openHandles == 0) {
        device.firmware->DropReportsForHost();
        device.inputReports.clear();
    }
}

std::string SimulatedBackend::StartFailure() const
{
    return m_config.hidFailure.empty() ? std::string() : "hid_init() failed: " + m_config.hidFailure;
}

// Non-matching devices come first, then each attached device of ours after its pending re-attaches
// and arrivals are applied. A failed HID start lists nothing.
std::vector<HidDeviceInfo> SimulatedBackend::Enumerate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateTime();
    std::vector<HidDeviceInfo> list;
    if (!m_config.hidFailure.empty())
        return list;
    list.reserve(static_cast<size_t>(m_config.others) + m_devices.size());
    for (int i = 0; i < m_config.others; ++i)
        list.push_back({kOtherPrefix + TwoDigits(i), kSimOtherVendorId, kSimOtherProductId, 0x0100,
                        "sim-other-" + std::to_string(i), ""});
    for (size_t i = 0; i < m_devices.size(); ++i) {
        Device& device = *m_devices[i];
        Settle(device);
        if (device.attached)
            list.push_back({PathOfLocked(static_cast<int>(i)), kDeviceVendorId, kDeviceProductId,
                            device.firmware->ReleaseNumber(), device.hasPort ? SimLocation(static_cast<int>(i)) : "",
                            m_config.SerialOf(static_cast<int>(i))});
    }
    // Those without a port are named as hidapi's backend names them.
    NameUnlocatedDevices(list);
    return list;
}

// A stale path or a detached device gives nullptr. The handle is tied to the device's current
// generation.
std::unique_ptr<HidDeviceHandle> SimulatedBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateTime();
    if (!m_config.hidFailure.empty())
        return nullptr;
    if (IndexAfter(path, kOtherPrefix, m_config.others) >= 0)
        return std::make_unique<SimulatedHandle>(*this, -1, 0, m_clock);
    const int index = IndexAfter(path, kDevicePrefix, DeviceCount());
    if (index < 0)
        return nullptr;
    Device& device = At(index);
    Settle(device);
    // A path from before the last re-attach names a node that is gone.
    if (!device.attached || path != PathOfLocked(index))
        return nullptr;
    ++device.openHandles;
    return std::make_unique<SimulatedHandle>(*this, index, device.generation, m_clock);
}

SimFirmware& SimulatedBackend::Firmware(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return *At(index).firmware;
}

// Applies re-attaches and arrivals that are due before answering, unlike IsStalled, which only
// reads the flag.
bool SimulatedBackend::IsAttached(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateTime();
    Device& device = At(index);
    Settle(device);
    return device.attached;
}

bool SimulatedBackend::IsStalled(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return At(index).stalled;
}

uint64_t SimulatedBackend::ReportCount(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return At(index).reports;
}

// Cancels a pending arrival or re-attach as well, so the device stays away until Attach.
void SimulatedBackend::Detach(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateTime();
    Device& device = At(index);
    device.arrivalPending = false;
    if (device.attached || device.reattachPending)
        DetachLocked(device, false);
}

// Bumps attaches even for a device that never arrived, so it appears under a suffixed path.
void SimulatedBackend::Attach(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Device& device = At(index);
    if (device.attached)
        return;
    device.attached = true;
    device.reattachPending = false;
    device.arrivalPending = false;
    ++device.attaches;
    device.stalled = false;  // plugging in again restarts a hung device
    device.firmware->Reboot();
}

std::string SimulatedBackend::PathOf(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PathOfLocked(index);
}

// Later paths sort right after the first, so that the devices keep their order.
std::string SimulatedBackend::PathOfLocked(int index)
{
    const int attaches = At(index).attaches;
    return kDevicePrefix + TwoDigits(index) + (attaches == 0 ? "" : "." + std::to_string(attaches));
}

// Port location reported for device N, e.g. "sim-2"; Enumerate gives an empty one to noport
// devices.
std::string SimLocation(int device)
{
    return "sim-" + std::to_string(device);
}

// A failed save does not stop the others. Only the first message is kept, and the change count is
// not updated, so a later call tries that image again.
bool SimulatedBackend::SaveFlashFiles(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a refused start nothing is written: bad settings change nothing.
    if (m_config.flashDir.empty() || !m_startError.empty())
        return true;
    bool saved = true;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        Device& device = *m_devices[i];
        // An untouched device's image is already what the file holds, or
        // erased flash, which a missing file stands for as well.
        const uint64_t changes = device.firmware->FlashChanges();
        if (changes == device.savedFlashChanges)
            continue;
        std::string message;
        if (!device.firmware->SaveFlash(FlashFileOf(m_config.flashDir, static_cast<int>(i)), &message)) {
            if (saved && error)
                *error = message;
            saved = false;
            continue;
        }
        device.savedFlashChanges = changes;
    }
    return saved;
}

// Pushes buffered trace lines to the file while the backend runs. Errors are not reported here;
// Finish reports them when it closes the trace.
void SimulatedBackend::FlushTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_trace)
        std::fflush(m_trace);
}
