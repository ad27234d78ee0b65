/*
 * Checks that IsDevicePresent tells whether any matching device is attached, and that
 * m_deviceCount changes only when a check finds at least one.
 */
#include <gtest/gtest.h>

#include "HidTestFixture.h"

namespace {

using PresenceTest = HidTest;

// A device added with AddDevice and these ids is not matched, so every check fails and the count
// keeps its starting value of 1.
TEST_F(PresenceTest, NoDeviceEverKeepsTheStartCount)
{
    backend.AddDevice("a-mouse", 0x046D, 0xC077, 0);
    EXPECT_FALSE(devices.IsDevicePresent());
    EXPECT_FALSE(devices.IsDevicePresent());
    EXPECT_EQ(devices.m_deviceCount, 1);
}

TEST_F(PresenceTest, RecordsTheCountOfTheLastCheckThatFoundDevices)
{
    backend.AddMatchingDevice("a-kt7");
    backend.AddMatchingDevice("b-kt7");
    backend.AddMatchingDevice("c-kt7");
    backend.SetOpenFails("c-kt7", true);  // still attached, so still counted

    EXPECT_TRUE(devices.IsDevicePresent());
    EXPECT_EQ(devices.m_deviceCount, 3);
    EXPECT_EQ(backend.OpenHandles(), 0) << "counting leaves nothing open";
    EXPECT_TRUE(backend.Written("a-kt7").empty()) << "counting sends no command";

    // With two of three gone, the check still finds one and the count falls from 3 to 1.
    backend.Unplug("a-kt7");
    backend.Unplug("c-kt7");
    EXPECT_TRUE(devices.IsDevicePresent());
    EXPECT_EQ(devices.m_deviceCount, 1);

    // When none are left the check fails, and the count stays at the last check's 1 rather than
    // dropping to 0.
    backend.Unplug("b-kt7");
    EXPECT_FALSE(devices.IsDevicePresent());
    EXPECT_EQ(devices.m_deviceCount, 1);
}

TEST_F(PresenceTest, UnpluggedAfterCheckKeepsEarlierCount)
{
    backend.AddMatchingDevice("a-kt7");
    backend.AddMatchingDevice("b-kt7");
    EXPECT_TRUE(devices.IsDevicePresent());
    backend.Unplug("a-kt7");
    backend.Unplug("b-kt7");
    // A failing check after a check that found 2 leaves 2 in place.
    EXPECT_FALSE(devices.IsDevicePresent());
    EXPECT_EQ(devices.m_deviceCount, 2);
}

} // namespace
