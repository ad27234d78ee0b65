#include "backends/HidapiBackend.h"

#include <algorithm>
#include <mutex>

#include <hidapi.h>

#include "backends/SlicedRead.h"
#include "backends/UdevLocation.h"
#include "backends/WrittenReport.h"
#include "hid/DevicePermission.h"
#include "hidbackend/UnlocatedDevices.h"
#include "platform/DeviceNode.h"
#include "platform/Diagnostics.h"

namespace {

std::string Utf8Of(const wchar_t* text);

// Empty when hidapi started; else the call and hidapi's reason, e.g. under an
// old Wine whose cfgmgr32 lacks a function hidapi needs.
std::string InitialiseOnce()
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        if (hid_init() == 0)
            return;
        const std::string reason = Utf8Of(hid_error(nullptr));
        failure = "hid_init() failed: " + (reason.empty() ? std::string("no reason given") : reason);
    });
    return failure;
}

// hidapi's wide string as UTF-8.
std::string Utf8Of(const wchar_t* text)
{
    std::string utf8;
    for (; text && *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

class HidapiHandle final : public HidDeviceHandle {
public:
    HidapiHandle(hid_device* device, std::string path) : m_device(device), m_path(std::move(path))
    {
        m_report.reserve(65);  // report ID and 64 bytes: the buffer never moves
    }
    ~HidapiHandle() override { hid_close(m_device); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    int Write(const uint8_t* report, size_t length, uint32_t) override
    {
        // Report ID first; hidraw sends the rest as the output report.
        // hidapi's Windows backend gives up waiting on a write after a second
        // but leaves it pending on the buffer it was given: the handle's own
        // buffer lives until hid_close cancels it, where a caller's would not.
        m_report.assign(report, report + length);
        return WrittenReportBytes(hid_write(m_device, m_report.data(), length), length);
    }

    int Read(uint8_t* payload, size_t capacity, uint32_t timeoutMs) override
    {
        return ReadInSlices(
            [&](uint32_t sliceMs) {
                return hid_read_timeout(m_device, payload, capacity, static_cast<int>(sliceMs));
            },
            [&] { return DeviceNodeExists(m_path); }, timeoutMs);
    }

private:
    hid_device* m_device;
    std::string m_path;
    std::vector<uint8_t> m_report;  // the report being written
};

} // namespace

HidapiBackend::HidapiBackend(DiagnosticsSink& log) : m_log(log), m_startFailure(InitialiseOnce()) {}

std::vector<HidDeviceInfo> HidapiBackend::Enumerate()
{
    std::vector<HidDeviceInfo> devices;
    if (!m_startFailure.empty())
        return devices;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info; info = info->next) {
        if (!info->path)
            continue;
        devices.push_back(HidDeviceInfo{info->path, info->vendor_id, info->product_id, info->release_number, "",
                                        Utf8Of(info->serial_number)});
    }
    hid_free_enumeration(list);

    // One entry per node: a device with several top-level collections is
    // listed once per collection, but it is still one device.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path < b.path; });
    devices.erase(std::unique(devices.begin(), devices.end(),
                              [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path == b.path; }),
                  devices.end());
    for (HidDeviceInfo& device : devices)
        device.location = UsbLocationOfHidraw(device.path);
    // A device with no port (not on USB, or under Wine) is named by its
    // serial number, which outlasts a reset, or else by its node.
    NameUnlocatedDevices(devices);
    return devices;
}

std::unique_ptr<HidDeviceHandle> HidapiBackend::Open(const std::string& path)
{
    if (!m_startFailure.empty())
        return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (device)
        return std::make_unique<HidapiHandle>(device, path);
    if (IsAccessDenied(path)) {
        std::lock_guard lock(m_mutex);
        if (m_deniedPaths.insert(path).second)
            m_log.Write(AccessDeniedLine(path));
    }
    return nullptr;
}

std::unique_ptr<HidBackend> MakeHidapiBackend(DiagnosticsSink& log)
{
    return std::make_unique<HidapiBackend>(log);
}
