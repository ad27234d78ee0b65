#pragma once
// The updater's devices as one run sees them: how many answered the last
// presence check that found any, which command set they speak, and the
// command operations, which act on every attached device in turn and fail
// when those are not the devices counted (see CountMismatch). A command's
// code comes from the set it is sent to. Each operation gives back what it
// did or where and why it failed; the log has every failure as one line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hid/DeviceFailure.h"
#include "hid/Expected.h"
#include "hid/HidIO.h"
#include "hidbackend/HidBackend.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"

class CHidCmd;

// Bound of every single report transfer: a device that stays attached but
// never answers fails like an unplugged one instead of hanging the update.
inline constexpr uint32_t kTransferTimeoutMs = 5000;

// The read that follows an erase waits for the erase itself; it gets this much
// more per sector so that a long erase is never cut short.
inline constexpr uint32_t kEraseTimeoutPerSectorMs = 500;

// What a boot-loader version answer says.
enum class BootloaderVerdict { Unknown, Current, TooOld };
inline constexpr int kBootloaderVersionAnswerSize = 64;
inline constexpr long kMinimumBootloaderVersion = 108;

// Bound of the first handshake read after erasing `sectors` sectors.
uint32_t EraseHandshakeTimeoutMs(uint32_t sectors);

// The verdict after one version answer: `A` and a number below 108 (white
// space and a sign may precede the digits) -> TooOld, `A` otherwise or `B` ->
// Current, anything else keeps `verdict`.
BootloaderVerdict ClassifyBootloaderAnswer(const uint8_t* answer, size_t length, BootloaderVerdict verdict);

class DeviceSet {
public:
    // All three must outlive the set.
    DeviceSet(HidBackend& backend, Clock& clock, DiagnosticsSink& log);

    int m_deviceCount = 1;           // 1 until a presence check finds devices
    uint8_t m_cmdCodeOffset = 0x00;  // 0x40 for devices with a special release number

    HidBackend& Backend() const { return m_backend; }
    Clock& GetClock() const { return m_clock; }
    DiagnosticsSink& Log() const { return m_log; }

    // The base codes, or for devices with a release number of their own the
    // codes + 0x40, for every command sent.
    void SelectCommandSet(bool deviceSpecific);
    // The code to send for a base code under this set's command set.
    uint8_t CommandCode(uint8_t baseCode) const;

    // Whether at least one device is attached; when so, records their count
    // in m_deviceCount (else keeps the last count). Changes nothing else.
    bool IsDevicePresent();
    // The attached devices, as the operations number them; opens nothing.
    std::vector<HidDeviceInfo> List() const;
    // Keeps the locations of the devices attached now, so that a later
    // failure for a device that went away can name it.
    void RememberDevices();
    // A set that sees one device of a larger run (a worker of a parallel
    // update) names it in its failures as the run numbers it: device `first`.
    void NumberDevicesFrom(int first) { m_firstNumber = first; }

    // Writes `pageCount` pages (256 bytes each) from `source` from `firstPage`
    // on, to every device. With no device attached, the failure says so.
    Expected<void> WritePages(const uint8_t* source, uint32_t firstPage, uint32_t pageCount);
    // Erases `sectorCount` sectors from `firstSector` on and waits for each
    // device to finish. With no device attached, the failure says so.
    Expected<void> EraseSectors(uint32_t firstSector, uint32_t sectorCount);
    // Sends the area table with the start sectors of the three areas (0xFFFF
    // for an absent one). With no device attached there is no one to tell,
    // and that is not a failure.
    Expected<void> WriteAreaInfo(uint16_t mainSector, uint16_t voiceSector, uint16_t mapSector);
    // Asks the devices to reset; they leave the bus and come back. Done with
    // no device attached, as WriteAreaInfo.
    Expected<void> SendReset();
    // Tells the devices the update is over. Done with no device attached, as
    // WriteAreaInfo.
    Expected<void> SendEnd();
    // Asks every device for its boot-loader version: the verdict of the last
    // device whose answer could be classified (Unknown when none could).
    Expected<BootloaderVerdict> CheckBootloaderVersion();

    // `attached` devices were just opened for `operation`: nothing when they
    // are the m_deviceCount the run counted, else the failure that says how
    // they differ (or that none is attached). A device that left or came
    // during a run would otherwise be skipped by every later command while
    // the run still reports success.
    std::optional<DeviceFailure> CountMismatch(int attached, const std::string& operation) const;
    // The failures the operations give back, numbered as the run numbers its
    // devices, each written to the log as one line as it is made.
    DeviceFailure Failed(DeviceFailure failure) const;
    // The transfer `step` (a read when `read`) of `operation` has just failed
    // on `device` of `io`: why, telling a device that has left the bus from
    // one that did not answer within `timeoutMs`.
    DeviceFailure TransferFailed(const CHidIO& io, int device, const std::string& operation, const std::string& step,
                                 bool read, uint32_t timeoutMs) const;
    DeviceFailure TransferFailed(const CHidCmd& cmd, int device, const std::string& operation,
                                 const std::string& step, bool read, uint32_t timeoutMs) const;
    // The same failure, not yet numbered nor logged.
    DeviceFailure DescribeTransferFailure(const CHidIO& io, int device, const std::string& operation,
                                          const std::string& step, bool read, uint32_t timeoutMs) const;
    // `attached` devices were found where the run counted m_deviceCount,
    // naming a remembered device that is gone.
    DeviceFailure CountChanged(int attached, const std::string& operation) const;
    // No device answered at all.
    DeviceFailure NoDevice(const std::string& operation) const;

private:
    HidBackend& m_backend;
    Clock& m_clock;
    DiagnosticsSink& m_log;
    std::vector<std::string> m_remembered;
    int m_firstNumber = 0;
};
