/*
 * Finds the attached devices that carry the updater's USB vendor and product ids, and turns each
 * into the facts every output names it by. ListAttachedDevices leaves the order and the cap to
 * CHidIO. ListEveryAttachedDevice keeps every match in enumeration order. ListDevices builds the
 * listing's lines itself, capped at kMaxDevices.
 */
#include "wizard/AttachedDevices.h"

#include "hid/DeviceIdentity.h"
#include "hid/DeviceKind.h"
#include "hid/HidIO.h"
#include "hid/ReleaseProbe.h"
#include "wizard/PackageFileName.h"
#include "wizard/ExitCodes.h"

std::vector<HidDeviceInfo> ListAttachedDevices(HidBackend& backend)
{
    return CHidIO::ListDevices(backend, kDeviceVendorId, kDeviceProductId);
}

std::vector<HidDeviceInfo> ListEveryAttachedDevice(HidBackend& backend)
{
    std::vector<HidDeviceInfo> devices;
    for (const HidDeviceInfo& device : backend.Enumerate())
        if (device.vendorId == kDeviceVendorId && device.productId == kDeviceProductId)
            devices.push_back(device);
    return devices;
}

DeviceView ViewOf(const HidDeviceInfo& device)
{
    DeviceView view;
    view.location = device.location;
    view.path = device.path;
    view.serial = device.serialNumber;
    view.release = ReleaseNumberText(device.releaseNumber);
    view.where = device.location.empty() ? device.path : device.location;
    return view;
}

DeviceListing ListDevices(HidBackend& backend)
{
    DeviceListing listing;
    listing.maxDevices = CHidIO::kMaxDevices;
    int attached = 0;
    for (const HidDeviceInfo& device : backend.Enumerate()) {
        if (device.vendorId != kDeviceVendorId || device.productId != kDeviceProductId)
            continue;
        // The post-increment compares the count taken before this device. With a cap of 4, the
        // fifth match sees 4, so it sets moreAttached and stops without being listed.
        if (attached++ == CHidIO::kMaxDevices) {
            listing.moreAttached = true;
            break;
        }
        ListedDevice listed;
        listed.index = static_cast<int>(listing.devices.size());
        listed.device = ViewOf(device);
        listed.package = PackageFileNameFor(device.releaseNumber);
        const std::string range = CommandRangeOf(KindOf(device.releaseNumber));
        // With "0xA1-0xA6" the halves become the first and last commands. A range with no dash
        // becomes the first command whole and leaves the last one empty.
        const size_t dash = range.find('-');
        listed.firstCommand = range.substr(0, dash);
        listed.lastCommand = dash == std::string::npos ? std::string() : range.substr(dash + 1);
        listing.devices.push_back(std::move(listed));
    }
    // An empty listing gets NoDevice's exit code, and any listed device gets Success's.
    listing.exitCode = ExitCodeOf(listing.devices.empty() ? UpdateOutcome::NoDevice : UpdateOutcome::Success);
    return listing;
}
