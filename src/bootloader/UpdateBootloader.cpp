/*
 * Probes every device with one read, asks for the boot-loader version, and rewrites the boot
 * loader only when the verdict is too old. Each step returns its failure at once, so a later step
 * runs only when every device passed the one before. Diagnostics go to the DeviceSet's log
 * throughout.
 */
#include "bootloader/BootloaderRefresh.h"

#include "hid/DeviceIdentity.h"
#include "hid/DeviceSet.h"
#include "hid/HidCmd.h"
#include "hid/HidIO.h"
#include "hid/Protocol.h"
#include "platform/Diagnostics.h"

namespace {

Expected<void> ProbeDevices(DeviceSet& devices)
{
    const char operation[] = "probe before the boot-loader check";
    CommandPacket packet;
    packet.code = devices.CommandCode(HID_CMD_READ);
    packet.arg1 = 0;
    packet.arg2 = 1;

    CHidIO io(devices.Backend());
    int count = io.OpenDevice(kDeviceVendorId, kDeviceProductId);
    // A count of zero is logged here, but whether the count fails is decided by CountMismatch
    // below, as for any other count.
    if (count == 0)
        DiagPrintf(devices.Log(), "Can't Open HID Device\n");
    if (auto wrong = devices.CountMismatch(count, operation))
        return *wrong;
    // One report buffer serves both the command written and the report read, for each device in
    // turn.
    uint8_t report[kReportSize];
    for (int device = 0; device < count; ++device) {
        DiagPrintf(devices.Log(), "USB HID Device VID[%04x] PID[%04x] Open Success.\n", kDeviceVendorId,
                   kDeviceProductId);
        if (!WriteCommandReport(io, report, packet, device, kTransferTimeoutMs)) {
            DiagPrintf(devices.Log(), "ERROR: Write HID_CMD_READ failed!\n");
            return devices.TransferFailed(io, device, operation, "the read command", false, kTransferTimeoutMs);
        }
        // The pause uses the set's clock, and the read after it gets a longer timeout than the
        // command write.
        devices.GetClock().Sleep(kProbePauseMs);
        // Only the first report of the page is read; closing drops the rest.
        uint32_t transferred = 0;
        if (!io.ReadReport(report, kReportSize, &transferred, kProbeReadTimeoutMs, device) ||
            PayloadCount(transferred) == 0) {
            DiagPrintf(devices.Log(), "ERROR: Read Buffer failed!\n");
            return devices.TransferFailed(io, device, operation, "the read", true, kProbeReadTimeoutMs);
        }
    }
    return {};
}

} // namespace

Expected<void> UpdateBootloader(DeviceSet& devices, const std::string& imagePath,
                                const std::function<void()>& beforeRewrite)
{
    if (auto probed = ProbeDevices(devices); !probed)
        return probed;

    DiagPrintf(devices.Log(), " >> NUC501  Update Bootloader <<\n");
    DiagPrintf(devices.Log(), "\n\n");

    const Expected<BootloaderVerdict> verdict = devices.CheckBootloaderVersion();
    if (!verdict)
        return verdict.Failure();
    // Any verdict not handled below falls out of the switch into the error, just like Unknown.
    switch (*verdict) {
    case BootloaderVerdict::TooOld:
        // A rewrite that failed may have left a half-written boot loader:
        // programming the areas on top of it would only make things worse.
        if (beforeRewrite)
            beforeRewrite();
        DiagPrintf(devices.Log(), "Boot loader too old: rewriting it from %s\n", imagePath.c_str());
        // The rewrite's own failure is returned as it stands, without the generic error below.
        if (auto written = WriteBootloaderImage(devices, imagePath); !written)
            return written;
        DiagPrintf(devices.Log(), "Update bootloader successful!\n");
        return {};
    case BootloaderVerdict::Current:
        return {};
    case BootloaderVerdict::Unknown:
        break;
    }
    DiagPrintf(devices.Log(), "**ERROR:Could not update in bootloader **\n");
    return devices.Failed(DeviceFailure{"boot-loader version query", -1, "", FailureCause::Unrecognised,
                                        "no device gave a version answer the updater understands"});
}
