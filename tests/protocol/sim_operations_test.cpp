// The command operations against simulated devices: what ends up in their
// flash, and where an operation stops when a device misbehaves.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hid/DeviceSet.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"
#include "sim/SimConfig.h"
#include "sim/SimulatedBackend.h"
#include "support/SimulatedDevices.h"

namespace {

// Printed each time a device is opened.
const char kOpenLine[] = "USB HID Device VID[0416] PID[b500] Open Success.\n";

// Start builds simulated devices from a config string. Pages reads a device's simulated flash back
// through its firmware.
class SimOperationsTest : public SimulatedDevicesTest {
protected:
    // firstPage * kPageSize is the byte offset. For example, page 200 with count 3 reads 3 *
    // kPageSize bytes from there.
    std::vector<uint8_t> Pages(int device, uint32_t firstPage, uint32_t count)
    {
        std::vector<uint8_t> bytes(count * kPageSize);
        backend->Firmware(device).ReadFlash(firstPage * kPageSize, bytes.data(), bytes.size());
        return bytes;
    }

    // The bytes run 3, 10, 17 and so on, truncated to 8 bits, so written pages cannot pass for
    // uniformly erased or zeroed flash.
    static std::vector<uint8_t> Pattern(size_t length)
    {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        return bytes;
    }
};

// Both devices must hold the same pages with no faults, and the open and range lines are printed
// once per device.
TEST_F(SimOperationsTest, WritePagesReachesEveryDevice)
{
    Start("devices=2");
    std::vector<uint8_t> data = Pattern(3 * kPageSize);
    EXPECT_TRUE(devices->WritePages(data.data(), 200, 3));
    for (int device = 0; device < 2; ++device) {
        EXPECT_EQ(Pages(device, 200, 3), data) << "device " << device;
        EXPECT_TRUE(backend->Firmware(device).Faults().empty());
    }
    std::string line = std::string(kOpenLine) + ">>> Write pages: 200 - 202\n";
    EXPECT_EQ(diagnostics.Text(), line + line);
}

// Device 0 was written first, so it still holds both pages when device 1 fails.
TEST_F(SimOperationsTest, SecondDeviceUnpluggedDuringWrite)
{
    // Device 1 is gone after the command report and one data report.
    Start("devices=2;unplug=1@2");
    std::vector<uint8_t> data = Pattern(2 * kPageSize);
    EXPECT_FALSE(devices->WritePages(data.data(), 300, 2));
    EXPECT_EQ(Pages(0, 300, 2), data);
    EXPECT_EQ(diagnostics.Text(), std::string(kOpenLine) + ">>> Write pages: 300 - 301\n" + kOpenLine +
                                      ">>> Write pages: 300 - 301\nERROR: Write fail!\n"
                                      "ERROR: write of pages 300-301 on device 1 (sim-1): the device left the bus "
                                      "(unplugged?) at the data for page 300\n");
}

// Sectors 8 and 9 are zeroed first. An erase of sector 8 alone must turn pages 128..143 to 0xFF
// and leave pages 144..159 zero; a sector is 16 pages. A successful erase prints nothing.
TEST_F(SimOperationsTest, EraseClearsTheSectorsOfEveryDevice)
{
    Start("devices=2;timing=usb");
    std::vector<uint8_t> junk(2 * kSectorSize, 0x00);
    for (int device = 0; device < 2; ++device)
        backend->Firmware(device).PokeFlash(8 * kSectorSize, junk.data(), junk.size());

    EXPECT_TRUE(devices->EraseSectors(8, 1));
    for (int device = 0; device < 2; ++device) {
        EXPECT_EQ(Pages(device, 128, 16), std::vector<uint8_t>(kSectorSize, 0xFF));
        EXPECT_EQ(Pages(device, 144, 16), std::vector<uint8_t>(kSectorSize, 0x00));  // sector 9 untouched
    }
    EXPECT_EQ(diagnostics.Text(), "");
}

TEST_F(SimOperationsTest, LongEraseIsNotCutShort)
{
    // 200 sectors at 34 ms each keep the device busy for 6.8 s, longer than
    // a plain transfer may take.
    Start("timing=usb");
    EXPECT_TRUE(devices->EraseSectors(16, 200));
    // The virtual clock must have run through the whole erase rather than stopping at a plain
    // transfer bound.
    EXPECT_GE(clock.NowMs(), 200u * kSimEraseMsPerSector);
}

// Each config stalls device 0 at a chosen report. The operation must fail, and the virtual time
// spent must stay within the erase bound for 4 sectors.
TEST_F(SimOperationsTest, StalledDeviceFailsWithinItsBound)
{
    struct Case {
        const char* name;
        const char* simulate;
        bool (*fails)(DeviceSet&);
    };
    const Case cases[] = {
        {"erase handshake never answered", "stall=0@2", [](DeviceSet& set) { return !set.EraseSectors(8, 4); }},
        {"area table stalls mid-way", "stall=0@2", [](DeviceSet& set) { return !set.WriteAreaInfo(1, 2, 3); }},
        {"reset not accepted", "stall=0@0", [](DeviceSet& set) { return !set.SendReset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.simulate);
        uint64_t start = clock.NowMs();
        EXPECT_TRUE(c.fails(*devices));
        // One bounded wait, at most the erase-long bound.
        EXPECT_LE(clock.NowMs() - start, uint64_t(EraseHandshakeTimeoutMs(4)));
    }
}

// The verdict comes from the version text. With two devices, the log shows one open line but a
// dump from each device.
TEST_F(SimOperationsTest, VersionVerdicts)
{
    struct Case {
        const char* version;
        BootloaderVerdict verdict;
    };
    const Case cases[] = {{"A107", BootloaderVerdict::TooOld},
                          {"A108", BootloaderVerdict::Current},
                          {"B", BootloaderVerdict::Current},
                          {"X", BootloaderVerdict::Unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Start(std::string("devices=2;version=") + c.version);
        diagnostics.Clear();
        const Expected<BootloaderVerdict> verdict = devices->CheckBootloaderVersion();
        ASSERT_TRUE(verdict);
        EXPECT_EQ(*verdict, c.verdict);

        // One open line, then a string and a hex dump of 64 lines each per device.
        std::string text = diagnostics.Text();
        EXPECT_EQ(text.rfind(kOpenLine, 0), 0u);
        EXPECT_EQ(text.find(kOpenLine, 1), std::string::npos);
        std::string expectedFirst = std::string("pReadBuf[0]=") + c.version[0] + "\n";
        EXPECT_NE(text.find("String code\n" + expectedFirst), std::string::npos);
        size_t hexDumps = 0;
        for (size_t at = text.find("Hex code\n"); at != std::string::npos; at = text.find("Hex code\n", at + 1))
            ++hexDumps;
        EXPECT_EQ(hexDumps, 2u);
    }
}

// With release 1234 and the shifted set, every report must be understood. The area table starts
// with 0x20, 0xFFFF and 0x40 as little-endian 16-bit values followed by 0xFF, and the end command
// is counted once.
TEST_F(SimOperationsTest, ShiftedCommandSetOnADeviceSpecificRelease)
{
    Start("release=1234");
    devices->SelectCommandSet(true);
    std::vector<uint8_t> data = Pattern(kPageSize);
    EXPECT_TRUE(devices->EraseSectors(20, 1));
    EXPECT_TRUE(devices->WritePages(data.data(), 320, 1));
    EXPECT_TRUE(devices->WriteAreaInfo(0x20, 0xFFFF, 0x40));
    EXPECT_TRUE(devices->SendEnd());
    EXPECT_EQ(Pages(0, 320, 1), data);
    const SimFirmware& firmware = backend->Firmware(0);
    EXPECT_EQ(firmware.IgnoredReports(), 0u);
    ASSERT_TRUE(firmware.HasAreaTable());
    const uint8_t head[] = {0x20, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(firmware.AreaTable().data(), head, sizeof head), 0);
    EXPECT_EQ(firmware.EndCount(), 1);
}

} // namespace
