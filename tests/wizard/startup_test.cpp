// The programs' one start-up: what it decides from the system's facts (real
// or simulated devices, the caption, installed or portable, the lock, the
// records), what it refuses, and the exit code once the devices are
// finished, which every face takes from it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/Protocol.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SystemHold.h"
#include "platform/SystemPath.h"
#include "records/RecordsPath.h"
#include "support/TestEnvironment.h"
#include "texts/UserTexts.h"
#include "wizard/ExitCodes.h"
#include "wizard/Startup.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Stands in for hidapi: sees no device, and may say that the system's HID
// layer did not start.
class RealDevicesStandIn final : public HidBackend {
public:
    explicit RealDevicesStandIn(std::string startFailure) : m_startFailure(std::move(startFailure)) {}
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::unique_ptr<HidDeviceHandle> Open(const std::string&) override { return nullptr; }
    std::string StartFailure() const override { return m_startFailure; }

private:
    std::string m_startFailure;
};

// A system of the test's own: its environment is a table, and it counts how
// often each variable is asked for.
struct FakeSystem {
    std::map<std::string, std::string> variables;
    std::map<std::string, int> lookups;
    std::string realStartFailure;
    int realDevicesMade = 0;

    SystemFacts Facts(const std::string& programDirectory)
    {
        return {[this](const char* name) -> std::optional<std::string> {
                    ++lookups[name];
                    const auto found = variables.find(name);
                    return found == variables.end() ? std::nullopt : std::optional(found->second);
                },
                programDirectory,
                "kt7-updater",
                "/work/here",
                "/run/lock/kt7-updater.lock",
                "bench-3",
                [this](DiagnosticsSink&) -> std::unique_ptr<HidBackend> {
                    ++realDevicesMade;
                    return std::make_unique<RealDevicesStandIn>(realStartFailure);
                }};
    }
};

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DecisionCase {
    const char* what;
    std::optional<std::string> simulate;  // KT7_SIMULATE; nullopt: unset
    std::string programDirectory;
    bool simulated;
    bool installed;
    const char* lock;  // "machine", "none", or "flash folder"
};

// One table for what the three programs decide alike at start.
TEST(Startup, DecidesTheDevicesCaptionPlaceAndLockOnce)
{
    const std::filesystem::path flash = MakeTempFolder("kt7-start-flash");
    const std::string flashFolder = PathToUtf8(flash);
    const DecisionCase cases[] = {
        {"real devices, a copy beside its package", std::nullopt, "/home/u/kt7/", false, false, "machine"},
        {"real devices, installed into the system", std::nullopt, "/usr/bin/", false, true, "machine"},
        {"simulated devices in memory: no lock, so tests go side by side", "devices=2", "/usr/bin/", true, true,
         "none"},
        {"simulated with the defaults", "", "/home/u/kt7/", true, false, "none"},
        {"simulated devices in a flash folder share its lock", "devices=1;flash=" + flashFolder, "/home/u/kt7/",
         true, false, "flash folder"},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        if (c.simulate)
            system.variables[kSimulateVariable] = *c.simulate;
        const SystemFacts facts = system.Facts(c.programDirectory);
        VirtualClock clock;
        Startup start(facts, {}, clock);
        ASSERT_NE(start.Devices(), nullptr) << start.Refusal();
        EXPECT_EQ(start.Refusal(), "");
        EXPECT_EQ(start.Simulated(), c.simulated);
        EXPECT_EQ(system.realDevicesMade, c.simulated ? 0 : 1);
        EXPECT_EQ(start.Devices()->Enumerate().empty(), !c.simulated);

        const std::string lock = std::string(c.lock) == "machine"  ? "/run/lock/kt7-updater.lock"
                                 : std::string(c.lock) == "none" ? ""
                                                                   : flashFolder + "/kt7-update.lock";
        EXPECT_EQ(start.LockPath(), lock);

        RecordingPrompter prompter;
        NoSystemHold hold;
        RunContext context = start.Context(prompter, hold);
        EXPECT_EQ(context.programName, "kt7-updater");
        WizardArguments arguments;
        arguments.packageChoice = "KT7_Down.dat";
        arguments.verify = true;
        const WizardSetup setup = start.WizardSetupFor(context, arguments);
        EXPECT_EQ(setup.caption, c.simulated ? std::string(kPageCaption) + " [模拟设备]" : kPageCaption);
        EXPECT_EQ(setup.installed, c.installed);
        EXPECT_EQ(setup.lockPath, lock);
        EXPECT_TRUE(setup.verify);
        EXPECT_EQ(setup.places.choice, "KT7_Down.dat");
        EXPECT_EQ(setup.places.programDirectory, c.programDirectory);
        EXPECT_EQ(setup.places.currentDirectory, "/work/here");
        EXPECT_EQ(setup.records.station, "bench-3");
        EXPECT_EQ(setup.records.attempt, 1);

        // Whatever is asked afterwards, the variable was read once.
        std::string error;
        EXPECT_EQ(start.Finish(kExitSuccess, &error), kExitSuccess);
        EXPECT_EQ(system.lookups[kSimulateVariable], 1);
    }
    std::filesystem::remove_all(flash);
}

// The records and the log lie in the user's state folder as the facts'
// environment places it, not the test process's.
TEST(Startup, LogAndRecordsFollowTheFactsEnvironment)
{
    const std::filesystem::path state = MakeTempFolder("kt7-start-state");
    FakeSystem system;
    system.variables[kLogHomeVariable] = PathToUtf8(state);
    system.variables[kSimulateVariable] = "devices=1;hidfail=no CM_Register_Notification";
    const SystemFacts facts = system.Facts("/home/u/kt7/");
    VirtualClock clock;
    {
        Startup start(facts, {}, clock);
        ASSERT_NE(start.Devices(), nullptr) << start.Refusal();
        RecordingPrompter prompter;
        NoSystemHold hold;
        RunContext context = start.Context(prompter, hold);
        EXPECT_EQ(start.WizardSetupFor(context, {}).records.path, DefaultRecordsPath(facts.environment));
        EXPECT_EQ(start.Log().Path(), PathToUtf8(state / "kt7-updater" / "kt7-updater.log"));
    }
    // A HID layer that did not start is kept (its backend sees no device)
    // and said in the log as one line.
    EXPECT_THAT(FileText(state / "kt7-updater" / "kt7-updater.log"),
                HasSubstr("ERROR: the USB device service could not be started: hid_init() failed: "
                          "no CM_Register_Notification\n"));
    std::filesystem::remove_all(state);
}

TEST(Startup, RealDevicesWhoseHidLayerDidNotStartAreKeptAndLogged)
{
    const std::filesystem::path state = MakeTempFolder("kt7-start-state");
    FakeSystem system;
    system.variables[kLogHomeVariable] = PathToUtf8(state);
    system.realStartFailure = "hid_init() failed: no udev";
    const SystemFacts facts = system.Facts("/home/u/kt7/");
    VirtualClock clock;
    {
        Startup start(facts, {}, clock);
        ASSERT_NE(start.Devices(), nullptr);
        EXPECT_EQ(start.Devices()->StartFailure(), "hid_init() failed: no udev");
    }
    EXPECT_THAT(FileText(state / "kt7-updater" / "kt7-updater.log"),
                HasSubstr("ERROR: the USB device service could not be started: hid_init() failed: no udev\n"));
    std::filesystem::remove_all(state);
}

TEST(Startup, TheWizardsLogIsEchoedWithVOrTheVariable)
{
    struct Case {
        const char* what;
        bool verboseArgument;
        std::optional<std::string> variable;  // KT7_VERBOSE
        bool verbose;
    };
    const Case cases[] = {
        {"neither", false, std::nullopt, false},
        {"-v", true, std::nullopt, true},
        {"KT7_VERBOSE=1", false, "1", true},
        {"KT7_VERBOSE=0", false, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        if (c.variable)
            system.variables["KT7_VERBOSE"] = *c.variable;
        WizardArguments arguments;
        arguments.verbose = c.verboseArgument;
        const LogChoice choice = WizardLogChoice(arguments, system.Facts(""), stderr);
        EXPECT_EQ(choice.verbose, c.verbose);
        EXPECT_EQ(choice.echo, stderr);
        EXPECT_EQ(choice.start, LogStart::NewRun);
    }
}

struct BadSetting {
    const char* what;
    std::string value;
    std::string named;  // what the refusal must name
};

// A bad KT7_SIMULATE makes no devices: the program says why and ends with
// kExitUsage before anything is loaded.
TEST(Startup, RefusesBadSimulationSettingsNamingWhatIsWrong)
{
    const std::filesystem::path flash = MakeTempFolder("kt7-start-flash");
    const std::string shortImage = PathToUtf8(flash / "device0.bin");
    std::ofstream(flash / "device0.bin", std::ios::binary) << "short";
    const BadSetting cases[] = {
        {"an unknown key", "devices=1;colour=red", "colour"},
        {"a count that is no number", "devices=many", "devices"},
        {"too many devices", "devices=65", "devices"},
        {"a release that is not hex", "release=XYZW", "release"},
        {"a flash image that cannot be used", "flash=" + PathToUtf8(flash), shortImage},
    };
    for (const BadSetting& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        system.variables[kSimulateVariable] = c.value;
        const SystemFacts facts = system.Facts("/home/u/kt7/");
        VirtualClock clock;
        Startup start(facts, {}, clock);
        EXPECT_EQ(start.Devices(), nullptr);
        EXPECT_THAT(start.Refusal(), StartsWith(std::string(kSimulateVariable) + ": "));
        EXPECT_THAT(start.Refusal(), HasSubstr(c.named));
        EXPECT_EQ(system.realDevicesMade, 0);
    }
    // The image refused is left as it was.
    EXPECT_EQ(FileText(flash / "device0.bin"), "short");
    std::filesystem::remove_all(flash);
}

// Every face ends with Finish's code: a run that went well on simulated
// devices whose files could not be saved cannot be trusted (74); a run that
// failed keeps its own code; real devices have nothing to save.
TEST(Startup, ExitCodeOnceTheDevicesAreFinished)
{
    const std::filesystem::path folder = MakeTempFolder("kt7-start-trace");
    struct Case {
        const char* what;
        std::optional<std::string> simulate;
        int runExitCode;
        int exitCode;
        bool unsaved;
    };
    const Case cases[] = {
        {"real devices, success", std::nullopt, kExitSuccess, kExitSuccess, false},
        {"real devices, a failed update", std::nullopt, kExitUpdateFailed, kExitUpdateFailed, false},
        {"simulated, files saved", "trace=" + PathToUtf8(folder / "trace.txt"), kExitSuccess, kExitSuccess, false},
        {"simulated, success but the trace not saved", "trace=/dev/full", kExitSuccess, kExitSimulationNotSaved,
         true},
        {"simulated, a failed update keeps its code", "trace=/dev/full", kExitUpdateFailed, kExitUpdateFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        if (c.simulate)
            system.variables[kSimulateVariable] = *c.simulate;
        const SystemFacts facts = system.Facts("/home/u/kt7/");
        VirtualClock clock;
        Startup start(facts, {}, clock);
        ASSERT_NE(start.Devices(), nullptr) << start.Refusal();
        // One report, so that the trace has something to write.
        for (const HidDeviceInfo& device : start.Devices()->Enumerate())
            start.Devices()->Open(device.path)->Write(std::vector<uint8_t>(kReportSize).data(), kReportSize, 100);
        std::string error;
        EXPECT_EQ(start.Finish(c.runExitCode, &error), c.exitCode);
        if (c.unsaved) {
            EXPECT_THAT(error, StartsWith("无法保存模拟设备的文件（KT7_SIMULATE）："));
            EXPECT_THAT(error, HasSubstr("/dev/full"));
        } else {
            EXPECT_EQ(error, "");
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
