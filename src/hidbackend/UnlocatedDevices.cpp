/*
 * Fills in empty device locations in place, from a serial number held by exactly one listed
 * device, otherwise from the path; located devices are left alone.
 */
#include "hidbackend/UnlocatedDevices.h"

#include <algorithm>

std::string SerialLocation(const std::string& serialNumber)
{
    return "serial:" + serialNumber;
}

void NameUnlocatedDevices(std::vector<HidDeviceInfo>& devices)
{
    for (HidDeviceInfo& device : devices) {
        if (!device.location.empty())
            continue;
        // Two devices sharing a serial number cannot be told apart by it.
        const bool unique = !device.serialNumber.empty() &&
                            std::count_if(devices.begin(), devices.end(), [&](const HidDeviceInfo& other) {
                                return other.serialNumber == device.serialNumber;
                            }) == 1;
        // Two devices that both have serial X each get their own path.
        device.location = unique ? SerialLocation(device.serialNumber) : device.path;
    }
}
