/*
 * Implements the device set's command-code choice, its presence counting and the building of
 * DeviceFailure records. A failure is one of three kinds: a transfer that failed on one device, an
 * attached count that differs from the run's count, or no device at all. Every kind passes through
 * Failed, which renumbers it for the run and logs it. RememberDevices must run first for
 * CountChanged to name a departed device, and NoDevice treats an empty remembered list as being
 * outside a run.
 */
#include "hid/DeviceSet.h"

#include <algorithm>

#include "hid/DeviceIdentity.h"
#include "hid/HidCmd.h"
#include "hid/Protocol.h"

DeviceSet::DeviceSet(HidBackend& backend, Clock& clock, DiagnosticsSink& log)
    : m_backend(backend), m_clock(clock), m_log(log)
{
}

void DeviceSet::SelectCommandSet(bool deviceSpecific)
{
    // Under the device-specific set every command except the version command goes out 0x40 higher.
    // The uint8_t cast in CommandCode wraps any sum above 0xFF.
    m_cmdCodeOffset = deviceSpecific ? 0x40 : 0x00;
}

uint8_t DeviceSet::CommandCode(uint8_t baseCode) const
{
    if (baseCode == HID_CMD_VERSION)
        return baseCode;
    return static_cast<uint8_t>(baseCode + m_cmdCodeOffset);
}

bool DeviceSet::IsDevicePresent()
{
    CHidIO io(m_backend);
    int count = io.OpenDevice(kDeviceVendorId, kDeviceProductId);
    // A count of 0 leaves m_deviceCount as it was, so it still holds the last count found.
    if (count == 0)
        return false;
    m_deviceCount = count;
    io.CloseDevice();
    return true;
}

std::vector<HidDeviceInfo> DeviceSet::List() const
{
    return CHidIO::ListDevices(m_backend, kDeviceVendorId, kDeviceProductId);
}

void DeviceSet::RememberDevices()
{
    m_remembered.clear();
    for (const HidDeviceInfo& device : List())
        m_remembered.push_back(device.location.empty() ? device.path : device.location);
}

std::optional<DeviceFailure> DeviceSet::CountMismatch(int attached, const std::string& operation) const
{
    if (attached == 0)
        return NoDevice(operation);
    if (attached != m_deviceCount)
        return CountChanged(attached, operation);
    return std::nullopt;
}

DeviceFailure DeviceSet::Failed(DeviceFailure failure) const
{
    // A negative device index means the failure concerns no single device, and it stays
    // unnumbered. Example: with m_firstNumber 2, device 0 is reported as device 2.
    if (failure.device >= 0)
        failure.device += m_firstNumber;
    m_log.Write(FailureLogLine(failure));
    return failure;
}

DeviceFailure DeviceSet::TransferFailed(const CHidIO& io, int device, const std::string& operation,
                                        const std::string& step, bool read, uint32_t timeoutMs) const
{
    return Failed(DescribeTransferFailure(io, device, operation, step, read, timeoutMs));
}

DeviceFailure DeviceSet::TransferFailed(const CHidCmd& cmd, int device, const std::string& operation,
                                        const std::string& step, bool read, uint32_t timeoutMs) const
{
    return TransferFailed(cmd.Io(), device, operation, step, read, timeoutMs);
}
DeviceFailure DeviceSet::DescribeTransferFailure(const CHidIO& io, int device, const std::string& operation,
                                                 const std::string& step, bool read, uint32_t timeoutMs) const
{
    DeviceFailure failure{operation, device, io.Location(device), FailureCause::NotSent, ""};
    const std::vector<HidDeviceInfo> now = List();
    const bool gone = std::none_of(now.begin(), now.end(), [&](const HidDeviceInfo& info) {
        return info.location == failure.location || info.path == failure.location;
    });
    // Leaving the bus is checked first and overrides whatever error the transfer recorded.
    if (gone) {
        failure.cause = FailureCause::DeviceGone;
        failure.detail = "the device left the bus (unplugged?) at " + step;
    } else {
        switch (io.LastError()) {
        case TransferError::NotOpen:
            failure.cause = FailureCause::NotOpened;
            failure.detail = "the device could not be opened for " + step;
            break;
        case TransferError::TimedOut:
            failure.cause = FailureCause::NoAnswer;
            failure.detail = "no answer to " + step + " within " + std::to_string(timeoutMs) + " ms";
            break;
        case TransferError::Short:
            failure.cause = FailureCause::NotSent;
            failure.detail = step + " went out without its payload";
            break;
        case TransferError::Failed:
        // With no specific error recorded, the cause follows the transfer's direction: ReadFailed
        // for a read, NotSent for a send.
        case TransferError::None:
            failure.cause = read ? FailureCause::ReadFailed : FailureCause::NotSent;
            failure.detail = (read ? "reading " : "sending ") + step + " failed";
            break;
        }
    }
    return failure;
}

DeviceFailure DeviceSet::CountChanged(int attached, const std::string& operation) const
{
    DeviceFailure failure{operation, -1, "", FailureCause::DevicesChanged,
                          std::to_string(attached) + (attached == 1 ? " device" : " devices") + " attached, " +
                              std::to_string(m_deviceCount) + " expected"};
    const std::vector<HidDeviceInfo> now = List();
    // Only the first missing remembered device is named, with its index in the remembered order.
    // When none is missing, the failure stays DevicesChanged with device -1.
    for (size_t i = 0; i < m_remembered.size(); ++i) {
        const std::string& location = m_remembered[i];
        const bool present = std::any_of(now.begin(), now.end(), [&](const HidDeviceInfo& info) {
            return info.location == location || info.path == location;
        });
        if (!present) {
            failure.device = static_cast<int>(i);
            failure.location = location;
            failure.cause = FailureCause::DeviceGone;
            // Example detail: "the device left the bus (1 device attached, 2 expected)".
            failure.detail = "the device left the bus (" + failure.detail + ")";
            break;
        }
    }
    return Failed(std::move(failure));
}

DeviceFailure DeviceSet::NoDevice(const std::string& operation) const
{
    // Within a run, no device at all means the ones it counted have gone.
    if (!m_remembered.empty())
        return CountChanged(0, operation);
    return Failed(DeviceFailure{operation, -1, "", FailureCause::NoDevice, "no device attached"});
}
