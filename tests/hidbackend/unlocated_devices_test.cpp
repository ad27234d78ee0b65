/*
 * Checks how NameUnlocatedDevices fills in an empty location: a serial number used by no other
 * device becomes "serial:" plus the serial, and otherwise the path is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hidbackend/UnlocatedDevices.h"

namespace {

TEST(UnlocatedDevices, AreNamedByAUniqueSerialNumberElseByTheirPath)
{
    std::vector<HidDeviceInfo> devices = {
        {"/dev/hidraw0", 0x0416, 0xB500, 0x5512, "1-2.3", "KT7A0001"},  // on a port: stays
        {"\\\\?\\hid#a", 0x0416, 0xB500, 0x5512, "", "KT7A0002"},
        {"\\\\?\\hid#b", 0x0416, 0xB500, 0x5512, "", ""},
        {"\\\\?\\hid#c", 0x0416, 0xB500, 0x5512, "", "SAME"},
        {"\\\\?\\hid#d", 0x0416, 0xB500, 0x5512, "", "SAME"},
    };
    // KT7A0002 becomes "serial:KT7A0002". An empty serial and the two devices sharing "SAME" fall
    // back to their paths.
    NameUnlocatedDevices(devices);
    std::vector<std::string> locations;
    for (const HidDeviceInfo& device : devices)
        locations.push_back(device.location);
    EXPECT_EQ(locations, (std::vector<std::string>{"1-2.3", "serial:KT7A0002", "\\\\?\\hid#b", "\\\\?\\hid#c",
                                                   "\\\\?\\hid#d"}));
}

}  // namespace
