// The wizard with the system's own hold, logind's inhibitor (the mock's on
// the bus of with_logind_mock.py): taken before the first device command of
// the device phase, kept through every step, and let go once the end is
// recorded, however the phase ends; and an update with no bus at all.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "LogindInhibitors.h"
#include "platform/SystemHold.h"
#include "records/RecordsReading.h"
#include "support/EngineHarness.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"
#include "wizard/UpdateWizard.h"

namespace {

constexpr char kHeldLine[] = "Sleep, shutdown and idle are held off while the devices are written";
constexpr char kNotHeldLine[] = "WARNING: sleep and shutdown are not held off during the update";

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Asks logind at every step the page is shown, and at every status line.
class ListingView final : public DevicePhaseView {
public:
    void OnProgress(const ProgressEvent& event) override
    {
        if (event.change == ProgressEvent::Change::Phase)
            atSteps.push_back(ListInhibitors());
        if (event.change == ProgressEvent::Change::Status)
            atLastStatus = ListInhibitors();
    }
    void ShowMessage(const std::string&) override {}

    std::vector<std::vector<Inhibitor>> atSteps;
    std::vector<Inhibitor> atLastStatus;
};

class QuietView final : public DevicePhaseView {
public:
    void OnProgress(const ProgressEvent&) override {}
    void ShowMessage(const std::string&) override {}
};

// Simulated devices on the virtual clock, a package, and a wizard whose
// context holds the system as the faces do.
struct HeldBed {
    explicit HeldBed(const std::string& simulate, SystemHold& hold, DiagnosticsSink& log)
        : harness(simulate), backend(harness.Backend()),
          context{backend, harness.clock, harness.prompter, log, hold}
    {
        WriteBytesToFile(folder.File("KT7_Down.dat"), BuildPackageFile(SamplePackageSpec()));
        setup.records = {folder.File("records.jsonl"), "", 1};
    }
    EngineHarness harness;
    WatchedBackend backend;
    PackageTempDir folder;
    RunContext context;
    WizardSetup setup{context, {"", folder.Path(), ""}, false, "", kWatchPeriodMs};
};

TEST(LogindHold, HeldFromTheFirstDeviceCommandUntilTheEndIsRecorded)
{
    struct Case {
        const char* ends;
        const char* simulate;
        int throwAtWrite;
        UpdateOutcome outcome;
        int devices;
        bool endShownAfterFinish;  // the last status line comes after the records
    };
    const Case cases[] = {
        {"in success", "devices=2", 0, UpdateOutcome::Success, 2, true},
        {"in a device gone while written", "devices=2;unplug=1@60", 0, UpdateOutcome::UpdateFailed, 2, true},
        {"in a boot loader that can't be checked", "version=Z", 0, UpdateOutcome::Bootloader, 1, false},
        {"in an exception thrown while the areas are written", "devices=2", 200, UpdateOutcome::UpdateFailed, 2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends);
        const std::unique_ptr<SystemHold> hold = MakeSystemHold();
        CapturingDiagnostics log;
        HeldBed bed(c.simulate, *hold, log);
        UpdateWizard wizard(bed.setup);
        ASSERT_EQ(wizard.Start().kind, WelcomeState::Kind::Loaded);
        ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
        EXPECT_EQ(ListInhibitors(), std::vector<Inhibitor>{}) << "held before the device phase";

        std::vector<Inhibitor> atFirstWrite;
        bed.backend.Arm([&] { atFirstWrite = ListInhibitors(); }, c.throwAtWrite);
        ListingView view;
        wizard.RunDevicePhase(view);

        const std::vector<Inhibitor> held = {UpdaterInhibitor()};
        EXPECT_EQ(atFirstWrite, held) << "not held at the first device command";
        ASSERT_FALSE(view.atSteps.empty());
        for (const std::vector<Inhibitor>& atStep : view.atSteps)
            EXPECT_EQ(atStep, held) << "let go before the end";
        if (c.endShownAfterFinish) {
            EXPECT_EQ(view.atLastStatus, std::vector<Inhibitor>{}) << "still held when the end is shown";
        }
        EXPECT_EQ(wizard.Progress().m_bDone.load(), 1);
        EXPECT_EQ(wizard.End().outcome, c.outcome);
        EXPECT_EQ(ListInhibitors(), std::vector<Inhibitor>{}) << "still held after the device phase";
        EXPECT_EQ(ReadRecordsFile(bed.setup.records.path).records.size(), static_cast<size_t>(c.devices));
        EXPECT_EQ(CountOf(log.Text(), kHeldLine), 1) << log.Text();
        EXPECT_EQ(CountOf(log.Text(), kNotHeldLine), 0) << log.Text();
    }
}

// A container, another init, CI as root without D-Bus: the updates go on,
// and the log says once that the system is not held.
TEST(LogindHold, WithoutASystemBusTheUpdatesGoOnAndTheLogSaysSoOnce)
{
    const char* mockBus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string kept = mockBus ? mockBus : "";
    PackageTempDir nowhere;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.File("no-bus")).c_str(), 1);

    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    CapturingDiagnostics log;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        HeldBed bed("devices=1", *hold, log);
        UpdateWizard wizard(bed.setup);
        ASSERT_EQ(wizard.Start().kind, WelcomeState::Kind::Loaded);
        ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
        QuietView view;
        wizard.RunDevicePhase(view);
        EXPECT_EQ(wizard.End().outcome, UpdateOutcome::Success);
    }
    EXPECT_EQ(CountOf(log.Text(), kNotHeldLine), 1) << log.Text();
    EXPECT_NE(log.Text().find("no system bus"), std::string::npos) << log.Text();
    EXPECT_FALSE(log.HoldsErrors()) << "a failure's message would point at the log for it";

    if (mockBus)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", kept.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
