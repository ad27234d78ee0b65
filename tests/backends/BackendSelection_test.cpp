/*
 * Checks how CreateHidBackend chooses a backend from KT7_SIMULATE. When the variable is unset, it
 * builds a HidapiBackend over real devices. When it is set, even to an empty value, it builds a
 * SimulatedBackend from semicolon-separated key=value settings. A bad setting or an unusable flash
 * image gives no backend and an error that names the variable and the key or file. A HID layer
 * that fails to start still gives a backend, which keeps the reason and logs one error line.
 * FinishHidBackend reports simulation files it could not save. ScopedSimulate sets the variable
 * for one test and puts the old value back.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>


#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/BackendSelection.h"
#include "platform/Diagnostics.h"
#include "backends/HidapiBackend.h"
#include "hid/DeviceIdentity.h"
#include "hid/Protocol.h"
#include "sim/SimulatedBackend.h"
#include "support/TestEnvironment.h"

namespace {

using ::testing::HasSubstr;

// Sets or clears KT7_SIMULATE for one test and puts the old value back.
class ScopedSimulate {
public:
    explicit ScopedSimulate(const char* value)
    {
        // The old value is saved before it is changed, so the destructor can put it back.
        if (const char* old = std::getenv(kSimulateVariable))
            m_saved = old;
        // A null value unsets the variable, which the tests use to mean real devices.
        if (value)
            SetEnv(kSimulateVariable, value);
        else
            UnsetEnv(kSimulateVariable);
    }
    ~ScopedSimulate()
    {
        if (m_saved)
            SetEnv(kSimulateVariable, m_saved->c_str());
        else
            UnsetEnv(kSimulateVariable);
    }

private:
    // Empty when the variable was unset beforehand, so the destructor unsets it again.
    std::optional<std::string> m_saved;
};

// A HID layer that did not start still gives a backend (which sees no
// device), and the log has the call and the reason as one error line.
TEST(BackendSelectionTest, AStartFailureIsLoggedAndKept)
{
    // Two devices are simulated, yet the failed start must leave the backend enumerating none of
    // them.
    ScopedSimulate simulate("devices=2;hidfail=no CM_Register_Notification");
    VirtualClock clock;
    CapturingDiagnostics log;
    std::string error;
    auto backend = CreateHidBackend(clock, log, &error);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->StartFailure(), "hid_init() failed: no CM_Register_Notification");
    EXPECT_TRUE(backend->Enumerate().empty());
    EXPECT_EQ(log.Text(),
              "ERROR: the USB device service could not be started: hid_init() failed: no CM_Register_Notification\n");
    // Real devices: hidapi starts and the log says nothing, or (as under a
    // Wine whose cfgmgr32 lacks a function hidapi needs) it does not, and
    // the log has hidapi's own reason.
    ScopedSimulate real(nullptr);
    // Real hidapi may start or fail depending on the host, so both outcomes are allowed as long as
    // log and reason agree.
    CapturingDiagnostics realLog;
    auto hidapi = CreateHidBackend(clock, realLog, &error);
    ASSERT_NE(hidapi, nullptr);
    const std::string failure = hidapi->StartFailure();
    EXPECT_EQ(realLog.Text(),
              failure.empty() ? "" : "ERROR: the USB device service could not be started: " + failure + "\n");
    if (!failure.empty()) {
        EXPECT_THAT(failure, ::testing::StartsWith("hid_init() failed: "));
    }
}

TEST(BackendSelectionTest, UnsetMeansRealDevices)
{
    ScopedSimulate simulate(nullptr);
    VirtualClock clock;
    NullDiagnostics log;
    std::string error;
    auto backend = CreateHidBackend(clock, log, &error);
    ASSERT_NE(backend, nullptr);
    // The real-device backend is told apart from the simulated one by its type.
    EXPECT_NE(dynamic_cast<HidapiBackend*>(backend.get()), nullptr);
    EXPECT_EQ(error, "");
}

TEST(BackendSelectionTest, SetMeansOnlySimulatedDevices)
{
    ScopedSimulate simulate("devices=2;release=0100;others=1");
    VirtualClock clock;
    NullDiagnostics log;
    std::string error;
    auto backend = CreateHidBackend(clock, log, &error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_NE(dynamic_cast<SimulatedBackend*>(backend.get()), nullptr);

    int matching = 0;
    // others=1 adds devices with other IDs, so only matching vendor and product IDs are counted.
    for (const HidDeviceInfo& info : backend->Enumerate()) {
        if (info.vendorId != kDeviceVendorId || info.productId != kDeviceProductId)
            continue;
        ++matching;
        EXPECT_EQ(info.releaseNumber, 0x0100);
    }
    EXPECT_EQ(matching, 2);
}

TEST(BackendSelectionTest, EmptyValueSimulatesDefaults)
{
    // An empty value still means simulation, with default settings.
    ScopedSimulate simulate("");
    VirtualClock clock;
    NullDiagnostics log;
    // A null error pointer is accepted here.
    auto backend = CreateHidBackend(clock, log, nullptr);
    ASSERT_NE(dynamic_cast<SimulatedBackend*>(backend.get()), nullptr);
}

TEST(BackendSelectionTest, UnusableFlashImageIsRefusedAndKept)
{
    const std::filesystem::path dir = MakeTempFolder("kt7-flash");
    // The image "short" is too small to be used as a device's flash.
    std::string image = (dir / "device0.bin").string();
    {
        std::ofstream(image, std::ios::binary) << "short";
    }
    {
        ScopedSimulate simulate(("flash=" + dir.string()).c_str());
        VirtualClock clock;
        NullDiagnostics log;
        std::string error;
        EXPECT_EQ(CreateHidBackend(clock, log, &error), nullptr);
        EXPECT_THAT(error, HasSubstr(kSimulateVariable));
        EXPECT_THAT(error, HasSubstr(image));
    }
    {
        // The refused image must be left unchanged on disk.
        std::ifstream in(image, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "short");
    }
    std::filesystem::remove_all(dir);
}

TEST(BackendSelectionTest, SimulationIsAnnouncedAndItsUnsavedFilesAreReported)
{
    VirtualClock clock;
    NullDiagnostics log;
    {
        ScopedSimulate simulate(nullptr);
        EXPECT_FALSE(SimulatedDevicesInUse());
        auto backend = CreateHidBackend(clock, log, nullptr);
        std::string error;
        // With real devices, finishing succeeds and leaves the error empty.
        EXPECT_TRUE(FinishHidBackend(*backend, &error));
        EXPECT_EQ(error, "");
    }
    // Writes to /dev/full fail, so saving the trace cannot succeed.
    ScopedSimulate simulate("trace=/dev/full");
    EXPECT_TRUE(SimulatedDevicesInUse());
    std::string error;
    auto backend = CreateHidBackend(clock, log, &error);
    ASSERT_NE(backend, nullptr) << error;
    backend->Enumerate();
    // One report is written so the trace has something it must save.
    backend->Open("sim/1/kt7-00")->Write(std::vector<uint8_t>(kReportSize).data(), kReportSize, 100);
    EXPECT_FALSE(FinishHidBackend(*backend, &error));
    EXPECT_THAT(error, ::testing::StartsWith(std::string(kSimulateVariable) + ": could not save"));
    EXPECT_THAT(error, HasSubstr("/dev/full"));
}

struct BadSetting {
    const char* name;
    const char* value;
    const char* key;  // the key the error must name
};

class BackendSelectionErrorTest : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BackendSelectionErrorTest, BadSettingIsRefusedNamingTheKey)
{
    ScopedSimulate simulate(GetParam().value);
    VirtualClock clock;
    NullDiagnostics log;
    std::string error;
    EXPECT_EQ(CreateHidBackend(clock, log, &error), nullptr);
    EXPECT_THAT(error, HasSubstr(kSimulateVariable));
    EXPECT_THAT(error, HasSubstr(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackendSelectionErrorTest,
                         ::testing::Values(BadSetting{"UnknownKey", "devices=1;colour=red", "colour"},
                                           BadSetting{"BadNumber", "devices=many", "devices"},
                                           BadSetting{"TooManyDevices", "devices=65", "devices"},
                                           BadSetting{"BadRelease", "release=XYZW", "release"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
