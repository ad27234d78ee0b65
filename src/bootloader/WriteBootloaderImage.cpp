/*
 * Rewrites the boot loader from an image file. It checks the file's length and reads the file into
 * a buffer padded to whole pages. It then erases, writes and reads back every device, repeating
 * the erase and write once when the read-back differs. Failures of the file go through
 * ImageFailure, and failures of devices come from the DeviceSet.
 */
#include "bootloader/BootloaderRefresh.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "bootloader/BootloaderReadBack.h"
#include "hid/DeviceSet.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"
#include "platform/RegularFile.h"

namespace {

// Erases the boot loader's sectors and writes the image on every device.
Expected<void> EraseAndWrite(DeviceSet& devices, const uint8_t* image, uint32_t sectors, uint32_t pages)
{
    DiagPrintf(devices.Log(), "Erase bootloader!\n");
    // Erasing starts at sector 0, and a failed erase stops before any page is written.
    if (auto erased = devices.EraseSectors(0, sectors); !erased) {
        DiagPrintf(devices.Log(), "ERROR: Erase bootloader sectors fail!\n");
        return erased;
    }
    DiagPrintf(devices.Log(), "Write bootloader Data!\n");
    auto written = devices.WritePages(image, 0, pages);
    if (!written)
        DiagPrintf(devices.Log(), "ERROR: Write bootloader pages fail!\n");
    return written;
}

Expected<void> ReadsBackAsWritten(DeviceSet& devices, const uint8_t* image, uint32_t pages)
{
    const ReadBackResult check = ReadBackBootloader(devices, image, pages);
    if (check.matches)
        return {};
    // A device that answered names its first differing page; one that did not is only said to have
    // failed.
    if (check.answered)
        DiagPrintf(devices.Log(), "ERROR: Bootloader read back from device %d differs from the image at page %u!\n",
                   check.device, check.page);
    else
        DiagPrintf(devices.Log(), "ERROR: Bootloader read back from device %d failed!\n", check.device);
    // check.failure is set on every path where matches is false, whether from a count mismatch or
    // from a failed device.
    return *check.failure;
}

// A failure of the image file itself, not of a device.
DeviceFailure ImageFailure(const DeviceSet& devices, const std::string& detail)
{
    return devices.Failed(DeviceFailure{"boot-loader rewrite", -1, "", FailureCause::Unrecognised, detail});
}

} // namespace

Expected<void> WriteBootloaderImage(DeviceSet& devices, const std::string& path)
{
    // A folder or a special file is as good as no image.
    RegularFile file(path);
    int64_t length = file.Length();
    // A negative length means the file could not be opened as a regular file.
    if (length < 0) {
        DiagPrintf(devices.Log(), "Can't open file %s\n", path.c_str());
        return ImageFailure(devices, "the image file " + path + " can't be opened");
    }
    // Checked before the empty case; both reject the image without touching a device.
    if (uint64_t(length) > kMaxBootloaderImageLength) {
        DiagPrintf(devices.Log(), "ERROR: Bootloader image %s is %lld bytes, more than the %llu the boot loader may take!\n",
                   path.c_str(), static_cast<long long>(length),
                   static_cast<unsigned long long>(kMaxBootloaderImageLength));
        return ImageFailure(devices, "the image file " + path + " is too long");
    }

    if (length == 0) {
        DiagPrintf(devices.Log(), "ERROR: Bootloader image %s is empty!\n", path.c_str());
        return ImageFailure(devices, "the image file " + path + " is empty");
    }

    const uint32_t fileLength = uint32_t(length);
    // Rounds up to whole pages: with page size P, a file of 2P + 1 bytes pads to 3P, which is 3
    // pages. Sectors round the padded length up in the same way.
    const uint32_t padded = (fileLength + kPageSize - 1) / kPageSize * kPageSize;
    const uint32_t pages = padded / kPageSize;
    const uint32_t sectors = (padded + kSectorSize - 1) / kSectorSize;

    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[padded + 4]);
    if (!image) {
        DiagPrintf(devices.Log(), "ERROR: Can't allocat memory for download file!\n");
        return ImageFailure(devices, "no memory for the image");
    }
    // The whole buffer, tail included, starts as 0xFF, so the bytes past the file's end are
    // written as 0xFF.
    std::memset(image.get(), 0xFF, padded + 4);
    // A short read would put 0xFF where the boot loader has code.
    if (file.Read(image.get(), fileLength) != ssize_t(fileLength)) {
        DiagPrintf(devices.Log(), "Can't open file %s\n", path.c_str());
        return ImageFailure(devices, "the image file " + path + " can't be read");
    }

    if (auto written = EraseAndWrite(devices, image.get(), sectors, pages); !written)
        return written;
    // The first read-back's failure is only logged; a second attempt follows.
    if (ReadsBackAsWritten(devices, image.get(), pages))
        return {};
    // One more full rewrite: a page can only be written again once erased.
    DiagPrintf(devices.Log(), "Write bootloader once more!\n");
    if (auto written = EraseAndWrite(devices, image.get(), sectors, pages); !written)
        return written;
    // The second read-back alone decides the result.
    return ReadsBackAsWritten(devices, image.get(), pages);
}
