// The command operations against a scripted backend: the exact reports sent,
// the bounds of every read, and where each operation stops.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/DeviceIdentity.h"
#include "hid/DeviceSet.h"
#include "hid/Protocol.h"
#include "platform/Clock.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"
#include "support/FakeHidBackend.h"

namespace {

using Report = FakeHidBackend::Report;

// The failure an operation gave back, or none when it was done.
template <class T>
std::optional<DeviceFailure> FailureOf(const Expected<T>& result)
{
    // Turns any Expected into an optional failure, so cases with different result types fit one
    // std::function type.
    if (result)
        return std::nullopt;
    return result.Failure();
}

// Wires one scripted backend, a virtual clock and captured diagnostics into a DeviceSet. devices
// is declared last so the members it takes are already built. Tests that need their own devices
// make a fresh backend and DeviceSet but share the clock and diagnostics.
class OperationsTest : public ::testing::Test {
protected:

    // The command packet of a written report, checked for integrity.
    static CommandPacket Command(const Report& report)
    {
        // Fails the test if the report has the wrong size or does not parse as a command.
        CommandPacket packet;
        EXPECT_EQ(report.size(), kReportSize);
        EXPECT_TRUE(ParseCommandReport(report.data(), &packet));
        return packet;
    }

    static void ExpectCommand(const Report& report, uint8_t code, uint32_t arg1, uint32_t arg2)
    {
        CommandPacket packet = Command(report);
        EXPECT_EQ(packet.code, code);
        EXPECT_EQ(packet.arg1, arg1);
        EXPECT_EQ(packet.arg2, arg2);
    }

    // Four payload-sized reads of 0x5A make up one page coming back from the device, the answer an
    // erase waits for.
    void QueuePage(const std::string& path)
    {
        for (int i = 0; i < 4; ++i)
            backend.QueueRead(path, FakeHidBackend::Payload(kReportPayloadSize, 0x5A));
    }

    FakeHidBackend backend;
    VirtualClock clock;
    CapturingDiagnostics diagnostics;
    DeviceSet devices{backend, clock, diagnostics};
};

// Only a device with other IDs is attached. Operations that need an answer or send data fail with
// NoDevice and print their own lines. Notices such as the area table, reset and end succeed
// silently with no device.
TEST_F(OperationsTest, NoDeviceResults)
{
    struct Case {
        const char* name;
        std::function<std::optional<DeviceFailure>()> run;
        bool fails;  // the commands that only tell the devices something are done with none there
        const char* printed;
    };
    static const uint8_t page[kPageSize] = {};
    const Case cases[] = {
        {"WritePages", [this] { return FailureOf(devices.WritePages(page, 0, 1)); }, true,
         "Can't Open HID Device\nERROR: write of page 0: no device attached\n"},
        {"EraseSectors", [this] { return FailureOf(devices.EraseSectors(8, 1)); }, true,
         "ERROR: erase of sector 8: no device attached\n"},
        {"WriteAreaInfo", [this] { return FailureOf(devices.WriteAreaInfo(0x10, 0xFFFF, 0x100)); }, false, ""},
        {"SendReset", [this] { return FailureOf(devices.SendReset()); }, false, ""},
        {"SendEnd", [this] { return FailureOf(devices.SendEnd()); }, false, ""},
        {"CheckBootloaderVersion", [this] { return FailureOf(devices.CheckBootloaderVersion()); }, true,
         "Can't Open HID Device\nERROR: boot-loader version query: no device attached\n"},
    };
    // The checks at the end confirm that this device receives nothing from any operation.
    backend.AddDevice("other", 0x1234, 0x5678, 0);  // a keyboard is not our device
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so its printed text is compared on its own.
        diagnostics.Clear();
        const std::optional<DeviceFailure> failure = c.run();
        ASSERT_EQ(failure.has_value(), c.fails);
        if (failure) {
            EXPECT_EQ(failure->cause, FailureCause::NoDevice);
        }
        EXPECT_EQ(diagnostics.Text(), c.printed);
    }
    EXPECT_TRUE(backend.Written("other").empty());
}

// With voice given as 0xFFFF, one command report is followed by four data reports. Each data
// report starts with report ID 0, and their joined payloads form the table. The table holds
// 0x0010, 0xFFFF and 0x0100 as little-endian 16-bit values, and the rest is 0xFF.
TEST_F(OperationsTest, AreaTableWithoutVoice)
{
    std::string path = backend.AddMatchingDevice("dev0");
    EXPECT_TRUE(devices.WriteAreaInfo(0x0010, 0xFFFF, 0x0100));

    std::vector<Report> written = backend.Written(path);
    ASSERT_EQ(written.size(), 5u);
    ExpectCommand(written[0], HID_CMD_AREA_INFO, 128, 1);
    std::vector<uint8_t> table;
    for (size_t i = 1; i < written.size(); ++i) {
        ASSERT_EQ(written[i].size(), kReportSize);
        EXPECT_EQ(written[i][0], 0);
        table.insert(table.end(), written[i].begin() + 1, written[i].end());
    }
    std::vector<uint8_t> expected(kAreaTableSize, 0xFF);
    const uint8_t head[] = {0x10, 0x00, 0xFF, 0xFF, 0x00, 0x01};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(table, expected);
}

// The erase command is followed by a read command. The first of the four page reads is bounded by
// 5500 ms, the erase bound for one sector; the other three use the plain 5000 ms.
TEST_F(OperationsTest, EraseWaitsForTheHandshakePageWithAnEraseLongBound)
{
    std::string path = backend.AddMatchingDevice("dev0");
    QueuePage(path);
    EXPECT_TRUE(devices.EraseSectors(8, 1));

    std::vector<Report> written = backend.Written(path);
    ASSERT_EQ(written.size(), 2u);
    ExpectCommand(written[0], HID_CMD_ERASE, 8, 1);
    ExpectCommand(written[1], HID_CMD_READ, 128, 1);
    // The first read waits for the erase itself; the rest are plain reads.
    EXPECT_EQ(backend.ReadTimeouts(path), (std::vector<uint32_t>{5500, 5000, 5000, 5000}));
}

// A device with release 0x1234 on the shifted set takes 0xE1 and 0xE2. The erase bound grows by
// 500 ms per sector: 32 sectors give 5000 + 32 * 500 = 21000 ms.
TEST_F(OperationsTest, EraseUsesTheShiftedCodes)
{
    std::string path = backend.AddMatchingDevice("dev0", 0x1234);
    QueuePage(path);
    devices.SelectCommandSet(true);
    EXPECT_TRUE(devices.EraseSectors(16, 32));
    std::vector<Report> written = backend.Written(path);
    ASSERT_EQ(written.size(), 2u);
    ExpectCommand(written[0], 0xE1, 16, 32);
    ExpectCommand(written[1], 0xE2, 128, 1);
    EXPECT_EQ(backend.ReadTimeouts(path).front(), 5000u + 32u * 500u);
}

// dev1 has a whole page queued, but dev0 times out first and the operation stops there, so dev1 is
// never written.
TEST_F(OperationsTest, EraseFailsWhenTheHandshakeNeverComes)
{
    std::string first = backend.AddMatchingDevice("dev0");
    std::string second = backend.AddMatchingDevice("dev1");
    QueuePage(second);
    backend.QueueRead(first, FakeHidBackend::Payload(kReportPayloadSize, 0));
    // Only a quarter of the page arrives: the next read times out.
    EXPECT_FALSE(devices.EraseSectors(0, 2));
    EXPECT_TRUE(backend.Written(second).empty());
}

// Writes to the second of three devices fail. The failure names device 1 and its path. dev0 has
// already received reports and dev2 has not, and every opened handle is closed again.
TEST_F(OperationsTest, OperationsStopAtTheFirstFailingDevice)
{
    struct Case {
        const char* name;
        std::function<std::optional<DeviceFailure>(DeviceSet&)> run;
        const char* printed;
    };
    static uint8_t pages[2 * kPageSize] = {};
    const Case cases[] = {
        {"WritePages", [](DeviceSet& set) { return FailureOf(set.WritePages(pages, 0, 2)); },
         "USB HID Device VID[0416] PID[b500] Open Success.\n>>> Write pages: 0 - 1\n"
         "USB HID Device VID[0416] PID[b500] Open Success.\n>>> Write pages: 0 - 1\n"
         "ERROR: Send write command error!\n"
         "ERROR: write of pages 0-1 on device 1 (dev1): sending the write command failed\n"},
        {"WriteAreaInfo", [](DeviceSet& set) { return FailureOf(set.WriteAreaInfo(0x10, 0x20, 0x30)); },
         "ERROR: area table on device 1 (dev1): sending the area-table command failed\n"},
        {"SendReset", [](DeviceSet& set) { return FailureOf(set.SendReset()); },
         "ERROR: reset on device 1 (dev1): sending the reset command failed\n"},
        {"SendEnd", [](DeviceSet& set) { return FailureOf(set.SendEnd()); },
         "ERROR: end of the update on device 1 (dev1): sending the end command failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidBackend fresh;
        DeviceSet onFresh(fresh, clock, diagnostics);
        std::string first = fresh.AddMatchingDevice("dev0");
        std::string second = fresh.AddMatchingDevice("dev1");
        std::string third = fresh.AddMatchingDevice("dev2");
        // Counts the devices, so the operations see these three as expected.
        onFresh.IsDevicePresent();
        fresh.SetWriteFails(second, true);
        diagnostics.Clear();
        // Only WritePages prints its open and range lines before the error; the other operations
        // print just the error lines.
        const std::optional<DeviceFailure> failure = c.run(onFresh);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->device, 1);
        EXPECT_EQ(failure->location, "dev1");
        EXPECT_FALSE(fresh.Written(first).empty());
        EXPECT_TRUE(fresh.Written(third).empty());
        EXPECT_EQ(diagnostics.Text(), c.printed);
        EXPECT_EQ(fresh.OpenHandles(), 0);
    }
}

// A device that left since the run counted them, or one that came, would be
// skipped by the operation, which would then report success.
TEST_F(OperationsTest, OperationsRefuseDevicesOtherThanTheCountedOnes)
{
    struct Case {
        const char* name;
        std::function<std::optional<DeviceFailure>(DeviceSet&)> run;
        const char* operation;
    };
    static uint8_t pages[kPageSize] = {};
    const Case cases[] = {
        {"WritePages", [](DeviceSet& set) { return FailureOf(set.WritePages(pages, 0, 1)); }, "write of page 0"},
        {"EraseSectors", [](DeviceSet& set) { return FailureOf(set.EraseSectors(0, 1)); }, "erase of sector 0"},
        {"WriteAreaInfo", [](DeviceSet& set) { return FailureOf(set.WriteAreaInfo(0x10, 0x20, 0x30)); },
         "area table"},
        {"SendReset", [](DeviceSet& set) { return FailureOf(set.SendReset()); }, "reset"},
        {"SendEnd", [](DeviceSet& set) { return FailureOf(set.SendEnd()); }, "end of the update"},
        {"CheckBootloaderVersion", [](DeviceSet& set) { return FailureOf(set.CheckBootloaderVersion()); },
         "boot-loader version query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FakeHidBackend fresh;
            DeviceSet onFresh(fresh, clock, diagnostics);
            const std::string stays = fresh.AddMatchingDevice("dev0");
            const std::string leaves = fresh.AddMatchingDevice("dev1");
            // The devices are counted and remembered. Unplugging dev1 afterwards must make every
            // operation fail with DeviceGone on device 1 before anything goes to dev0.
            onFresh.IsDevicePresent();
            onFresh.RememberDevices();
            fresh.Unplug(leaves);
            diagnostics.Clear();
            const std::optional<DeviceFailure> failure = c.run(onFresh);
            EXPECT_TRUE(fresh.Written(stays).empty()) << "nothing reaches the device left behind";
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->operation, c.operation);
            EXPECT_EQ(failure->device, 1);
            EXPECT_EQ(failure->cause, FailureCause::DeviceGone);
        }
        {
            // One device is counted and a second arrives afterwards. Every operation must refuse
            // with DevicesChanged and write to neither device.
            FakeHidBackend fresh;
            DeviceSet onFresh(fresh, clock, diagnostics);
            const std::string counted = fresh.AddMatchingDevice("dev0");
            onFresh.IsDevicePresent();
            const std::string stranger = fresh.AddMatchingDevice("dev1");
            const std::optional<DeviceFailure> failure = c.run(onFresh);
            EXPECT_TRUE(fresh.Written(counted).empty() && fresh.Written(stranger).empty());
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->cause, FailureCause::DevicesChanged);
            EXPECT_EQ(failure->detail, "2 devices attached, 1 expected");
        }
    }
}

// Unplugging after three reports lets the command and two data reports through. The failure
// therefore comes while page 4's data is being sent, as the log says.
TEST_F(OperationsTest, WritePagesDataFailureAndBadRanges)
{
    std::string path = backend.AddMatchingDevice("dev0");
    static uint8_t pages[2 * kPageSize] = {};
    backend.UnplugAfterWrites(path, 3);  // the command and two data reports
    EXPECT_FALSE(devices.WritePages(pages, 4, 2));
    EXPECT_EQ(diagnostics.Text(),
              "USB HID Device VID[0416] PID[b500] Open Success.\n>>> Write pages: 4 - 5\nERROR: Write fail!\n"
              "ERROR: write of pages 4-5 on device 0 (dev0): the device left the bus (unplugged?) at the data for "
              "page 4\n");

    // Pages past the flash window are refused before any device is addressed.
    FakeHidBackend fresh;
    DeviceSet onFresh(fresh, clock, diagnostics);
    std::string other = fresh.AddMatchingDevice("dev0");
    // Each range runs past the flash window. 0xFFFFFFFF + 2 wraps to 1 in 32 bits and must still
    // be refused. None of these calls may reach the attached device.
    for (const std::optional<DeviceFailure>& failure :
         {FailureOf(onFresh.WritePages(pages, 32767, 2)), FailureOf(onFresh.WritePages(pages, 0xFFFFFFFFu, 2)),
          FailureOf(onFresh.EraseSectors(2047, 2))}) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->cause, FailureCause::OutsideFlash);
    }
    EXPECT_TRUE(fresh.Written(other).empty());
}

// Reset and end each send one command with the same two fixed arguments, and nothing is read back.
TEST_F(OperationsTest, ResetAndEndCarryTheFixedArguments)
{
    std::string path = backend.AddMatchingDevice("dev0");
    EXPECT_TRUE(devices.SendReset());
    EXPECT_TRUE(devices.SendEnd());
    std::vector<Report> written = backend.Written(path);
    ASSERT_EQ(written.size(), 2u);
    ExpectCommand(written[0], HID_CMD_RESET, 0x12345678, 0xABCDEF01);
    ExpectCommand(written[1], HID_CMD_END, 0x12345678, 0xABCDEF01);
    EXPECT_TRUE(backend.ReadTimeouts(path).empty());  // no answer is read
}

// The second device's boot loader was never checked: an update must not go
// on to it because the first one answered.
TEST_F(OperationsTest, VersionCheckFailsWhenTheSecondDeviceDoesNotAnswer)
{
    std::string first = backend.AddMatchingDevice("dev0");
    std::string second = backend.AddMatchingDevice("dev1");
    // Counts both devices, so the check must cover the second one too.
    devices.IsDevicePresent();
    // The first device answers with a 64-byte payload that starts with the version text and is
    // zero-filled after it.
    FakeHidBackend::Payload answer(kReportPayloadSize, 0);
    const char text[] = "A107";
    std::copy(text, text + 4, answer.begin());
    backend.QueueRead(first, answer);
    // The second device takes the command but never answers.
    const Expected<BootloaderVerdict> verdict = devices.CheckBootloaderVersion();
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.Failure().device, 1);
    EXPECT_EQ(verdict.Failure().cause, FailureCause::NoAnswer);
    // The second device got the version command and was given one plain 5000 ms read.
    ExpectCommand(backend.Written(second).at(0), HID_CMD_VERSION, 128, 1);
    EXPECT_EQ(backend.ReadTimeouts(second), (std::vector<uint32_t>{5000}));

    // The first device's answer is dumped as characters and then in hex, one line per byte. Byte 4
    // is printed as a raw NUL, and the 64th line precedes the read error.
    std::string printed = diagnostics.Text();
    EXPECT_EQ(printed.rfind("USB HID Device VID[0416] PID[b500] Open Success.\nString code\npReadBuf[0]=A\n", 0), 0u);
    EXPECT_NE(printed.find("pReadBuf[4]=" + std::string(1, '\0') + "\n"), std::string::npos);
    EXPECT_NE(printed.find("Hex code\npReadBuf[0]=0x41\n"), std::string::npos);
    EXPECT_NE(printed.find("pReadBuf[63]=0x0\nERROR: Read Version fail!\n"), std::string::npos);
}

// A device whose every transfer claims success but moves only the report ID.
class EmptyTransferBackend final : public HidBackend {
public:
    // Reports one device with matching IDs. Its writes claim one byte, the report ID only, and its
    // reads return nothing.
    std::vector<HidDeviceInfo> Enumerate() override
    {
        return {HidDeviceInfo{"empty", kDeviceVendorId, kDeviceProductId, 0x5512, "empty", ""}};
    }
    std::unique_ptr<HidDeviceHandle> Open(const std::string&) override
    {
        struct Handle final : HidDeviceHandle {
            int Write(const uint8_t*, size_t, uint32_t) override { return 1; }
            int Read(uint8_t*, size_t, uint32_t) override { return 0; }
        };
        return std::make_unique<Handle>();
    }
};

// Each operation must give up when transfers move no payload, instead of retrying forever.
TEST_F(OperationsTest, TransfersWithoutPayloadFailInsteadOfLoopingForever)
{
    EmptyTransferBackend empty;
    DeviceSet onEmpty(empty, clock, diagnostics);
    static uint8_t pages[kPageSize] = {};
    EXPECT_FALSE(onEmpty.WritePages(pages, 0, 1));
    EXPECT_FALSE(onEmpty.EraseSectors(0, 1));
    EXPECT_FALSE(onEmpty.WriteAreaInfo(1, 2, 3));
    EXPECT_FALSE(onEmpty.SendEnd());
    EXPECT_FALSE(onEmpty.CheckBootloaderVersion());
}

} // namespace
