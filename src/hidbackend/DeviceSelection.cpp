/*
 * Narrows a backend to the devices whose location is on a given list: enumeration of the inner
 * backend is filtered by location, while opening passes straight through by path. MissingLocations
 * compares a listing with the wanted locations and reports each absent one once.
 */
#include "hidbackend/DeviceSelection.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::string>& locations, const std::string& location)
{
    return std::find(locations.begin(), locations.end(), location) != locations.end();
}

} // namespace

DeviceSelectionBackend::DeviceSelectionBackend(HidBackend& inner, std::vector<std::string> locations)
    : m_inner(inner), m_locations(std::move(locations))
{
}

std::vector<HidDeviceInfo> DeviceSelectionBackend::Enumerate()
{
    std::vector<HidDeviceInfo> devices = m_inner.Enumerate();
    // Devices whose location is not on the list are removed; the inner backend's order is kept.
    std::erase_if(devices, [&](const HidDeviceInfo& device) { return !Contains(m_locations, device.location); });
    return devices;
}

std::unique_ptr<HidDeviceHandle> DeviceSelectionBackend::Open(const std::string& path)
{
    return m_inner.Open(path);
}

std::vector<std::string> MissingLocations(const std::vector<HidDeviceInfo>& devices,
                                          const std::vector<std::string>& wanted)
{
    std::vector<std::string> missing;
    for (const std::string& location : wanted) {
        const bool present = std::any_of(devices.begin(), devices.end(),
                                         [&](const HidDeviceInfo& device) { return device.location == location; });
        // A location wanted twice is reported once: ["1-2", "1-2"] with no device there gives
        // ["1-2"].
        if (!present && !Contains(missing, location))
            missing.push_back(location);
    }
    return missing;
}
