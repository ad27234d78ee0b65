/*
 * Compares each device's boot-loader pages with the image, one device at a time. It stops at the
 * first failure and turns what went wrong into a DeviceFailure through the DeviceSet.
 */
#include "bootloader/BootloaderReadBack.h"

#include <string>

#include "hid/DeviceSet.h"
#include "hid/HidCmd.h"
#include "hid/PageReadBack.h"
#include "device/FlashGeometry.h"

ReadBackResult ReadBackBootloader(DeviceSet& devices, const uint8_t* image, uint32_t pageCount)
{
    const std::string operation = "read-back of the boot loader";
    ReadBackResult result;
    CHidCmd cmd(devices);
    const int count = cmd.OpenDevice();
    // A device count other than the one the set expects fails before any read, with matches still
    // false.
    if (auto wrong = devices.CountMismatch(count, operation)) {
        result.failure = std::move(wrong);
        return result;
    }
    for (int device = 0; device < count; ++device) {
        // Set before the read, so a failure on this device reports its index.
        result.device = device;
        const PageComparison read = ReadBackPages(cmd, device, image, 0, pageCount);
        result.answered = read.answered;
        if (!read.matches) {
            if (read.answered) {
                // The byte offset of the mismatch becomes its page: an offset of three pages and a
                // few bytes gives page 3.
                result.page = read.offset / kPageSize;
                result.failure = devices.Failed(DeviceFailure{operation, device, cmd.Location(device),
                                                              FailureCause::Differs,
                                                              "differs from the image at page " +
                                                                  std::to_string(result.page)});
            } else if (!read.sent) {
                // Nothing was sent, so the failure is the command's; otherwise the read stopped
                // part-way, and the page it reached is named.
                result.failure =
                    devices.TransferFailed(cmd, device, operation, "the read command", false, kTransferTimeoutMs);
            } else {
                result.failure = devices.TransferFailed(cmd, device, operation,
                                                        "the read from page " +
                                                            std::to_string(read.offset / kPageSize),
                                                        true, kTransferTimeoutMs);
            }
            return result;
        }
    }
    result.matches = true;
    return result;
}
