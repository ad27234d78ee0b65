// What each user action answers, without any face: the message boxes, the
// page, the package shown and the exit code, for a face that can stay on a
// page (a window), one that cannot (a terminal) and a worker of a run of
// several devices. On simulated devices and the virtual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/UpdateLock.h"
#include "support/EngineHarness.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"
#include "package/PackageShelf.h"
#include "wizard/WizardSteps.h"

namespace {

using ::testing::HasSubstr;

enum class Face { Window, Terminal, Worker };

// Simulated devices, a folder that stands for the program's, and the setup
// each kind of face gives the model.
struct Bed {
    Bed(const std::string& simulate, Face face) : harness(simulate)
    {
        setup.lockPath = folder.File("update.lock");
        setup.canStay = face == Face::Window;
        if (face == Face::Worker)
            setup.packages = &shelf;
    }
    void Write(const std::string& name, const std::string& updateTime = "generic")
    {
        PackageSpec contents = SamplePackageSpec();
        contents.updateTime = updateTime;
        WriteBytesToFile(folder.File(name), BuildPackageFile(contents));
    }
    EngineHarness harness;
    PackageTempDir folder;
    PackageShelf shelf{{"", folder.Path(), ""}, harness.clock};
    WizardSetup setup{harness.context, {"", folder.Path(), ""}, false, "", kWatchPeriodMs};
};

// A message box as a test names it: its first line, and whether it carries
// the pages' caption and the warning icon.
struct Box {
    std::string firstLine;
    bool pagesCaption = false;
    bool warning = false;
    bool operator==(const Box&) const = default;
};

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::vector<Box> BoxesOf(const WizardStep& step)
{
    std::vector<Box> boxes;
    for (const StepMessage& message : step.messages)
        boxes.push_back({FirstLine(message.text), message.caption == StepMessage::Caption::Pages, message.warning});
    return boxes;
}

// The boxes a case expects, by their first lines too.
std::vector<Box> FirstLines(std::vector<Box> boxes)
{
    for (Box& box : boxes)
        box.firstLine = FirstLine(box.firstLine);
    return boxes;
}

void PrintTo(const Box& box, std::ostream* out)
{
    *out << box.firstLine << (box.pagesCaption ? " [pages]" : "") << (box.warning ? " [warning]" : "");
}

TEST(WizardSteps, StartAnswersThePageTheBoxesAndTheEnding)
{
    struct Case {
        const char* shows;
        Face face;
        const char* simulate;
        std::function<void(Bed&)> prepare;
        StepPage page;
        std::vector<Box> boxes;
        int exitCode;  // End only
    };
    auto good = [](Bed& b) { b.Write("KT7_Down.dat"); };
    auto damaged = [](Bed& b) { WriteBytesToFile(b.folder.File("KT7_Down.dat"), {'K', 'T', '7'}); };
    auto none = [](Bed&) {};
    const Case cases[] = {
        {"a package beside the program: its page", Face::Window, "", good, StepPage::Welcome, {}, 0},
        {"no device: the note first, then the page", Face::Window, "devices=0", good, StepPage::Welcome,
         {{kMsgConnectDevice}}, 0},
        {"no package: the message, then the file dialog", Face::Window, "", none, StepPage::FileDialog,
         {{kMsgCannotOpenPackage}}, 0},
        {"installed, no package: the file dialog at once", Face::Window, "",
         [](Bed& b) { b.setup.installed = true; }, StepPage::FileDialog, {}, 0},
        {"a damaged package ends the wizard", Face::Window, "", damaged, StepPage::End, {{kMsgPackageReadError}}, 1},
        {"a terminal cannot ask for a missing package", Face::Terminal, "", none, StepPage::End,
         {{kMsgCannotOpenPackage}}, 1},
        {"a terminal without a device: the note, then the package", Face::Terminal, "devices=0", good,
         StepPage::Welcome, {{kMsgConnectDevice}}, 0},
        {"a worker's device is gone: no note, Next says so", Face::Worker, "devices=0", good, StepPage::Welcome, {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate, c.face);
        c.prepare(bed);
        UpdateWizard wizard(bed.setup);
        WizardSteps steps(wizard);
        const WizardStep step = steps.Start();
        EXPECT_EQ(step.page, c.page);
        EXPECT_EQ(BoxesOf(step), FirstLines(c.boxes));
        EXPECT_EQ(step.package.path, bed.folder.File("KT7_Down.dat")) << "the package shown, or the file looked for";
        if (c.page == StepPage::Welcome) {
            EXPECT_THAT(step.package.summary, HasSubstr("Update Time:generic"));
            EXPECT_THAT(step.package.box, HasSubstr(kPackagePathPrefix + bed.folder.File("KT7_Down.dat")));
            EXPECT_THAT(step.package.box, HasSubstr(step.package.sha256));
        }
        if (c.page == StepPage::FileDialog) {
            EXPECT_EQ(step.fileQuestion.title, kFileDialogTitle);
            EXPECT_EQ(step.fileQuestion.filter, kFileDialogFilter);
            EXPECT_EQ(step.fileQuestion.filterPattern, "KT7_Down*.dat");
        }
        if (c.page == StepPage::End) {
            EXPECT_EQ(step.end.exitCode, c.exitCode);
            EXPECT_EQ(step.end.outcome, UpdateOutcome::PackageLoadFailed);
            EXPECT_EQ(FirstLine(step.message), FirstLine(c.boxes.back().firstLine));
        }
    }
}

// The file dialog and the page's drop: a file that does not load asks again
// while no package has been shown, and keeps the one shown afterwards;
// Cancel ends with 1 before a package was shown, with 0 after.
TEST(WizardSteps, AChosenFileAndCancelBeforeAndAfterAPackageWasShown)
{
    Bed bed("", Face::Window);
    bed.Write("chosen.dat", "chosen");
    WriteBytesToFile(bed.folder.File("damaged.dat"), {'K', 'T', '7'});
    UpdateWizard wizard(bed.setup);
    WizardSteps steps(wizard);
    ASSERT_EQ(steps.Start().page, StepPage::FileDialog);

    struct Action {
        const char* shows;
        std::optional<std::string> file;  // nullopt: Cancel
        StepPage page;
        std::vector<Box> boxes;
        std::string shownFile;  // the welcome page's package
    };
    const Action actions[] = {
        {"a damaged choice: said, asked again", "damaged.dat", StepPage::FileDialog, {{kMsgPackageReadError}}, ""},
        {"a file that is gone: said, asked again", "gone.dat", StepPage::FileDialog, {{kMsgCannotOpenPackage}}, ""},
        {"a package: its page", "chosen.dat", StepPage::Welcome, {}, "chosen.dat"},
        {"a damaged drop: said, the page keeps its package", "damaged.dat", StepPage::Welcome,
         {{kMsgPackageReadError}}, "chosen.dat"},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.shows);
        const WizardStep step = a.file ? steps.ChooseFile(bed.folder.File(*a.file)) : steps.Cancel();
        EXPECT_EQ(step.page, a.page);
        EXPECT_EQ(BoxesOf(step), FirstLines(a.boxes));
        if (a.page == StepPage::Welcome) {
            EXPECT_EQ(step.package.path, bed.folder.File(a.shownFile));
        }
    }
    const WizardStep cancelled = steps.Cancel();
    EXPECT_EQ(cancelled.page, StepPage::End);
    EXPECT_EQ(cancelled.end.outcome, UpdateOutcome::Cancelled);
    EXPECT_EQ(cancelled.end.exitCode, 0);

    Bed nothing("", Face::Window);
    UpdateWizard unloaded(nothing.setup);
    WizardSteps given(unloaded);
    ASSERT_EQ(given.Start().page, StepPage::FileDialog);
    const WizardStep givenUp = given.Cancel();
    EXPECT_EQ(givenUp.page, StepPage::End);
    EXPECT_EQ(givenUp.end.exitCode, 1) << "no package was ever shown: nothing to update";
}

// Next, as each face is answered: a window stays on its page with the
// reason; a terminal and a worker end with it, or go on with the package
// the devices take now. Only a step to the progress page warns, with the
// pages' caption and the icon; a worker's row is not warned.
TEST(WizardSteps, NextStaysEndsOrGoesOnAsTheFaceCan)
{
    struct Case {
        const char* shows;
        Face face;
        const char* simulate;
        bool otherUpdateRuns;
        StepPage page;
        std::vector<Box> boxes;
        int exitCode;            // End only
        const char* shownFile;   // the package the step shows
        bool notice;
    };
    const Box warning{kMsgDoNotDisturb, true, true};
    const Case cases[] = {
        {"window, devices of the package's kind: warned, then the progress page", Face::Window, "", false,
         StepPage::Progress, {warning}, 0, "KT7_Down.dat", false},
        {"window, no device: stays with the help", Face::Window, "devices=0", false, StepPage::Welcome,
         {{kMsgDeviceNotFound}}, 0, "KT7_Down.dat", false},
        {"window, another update runs: stays", Face::Window, "", true, StepPage::Welcome,
         {{kMsgAnotherUpdateRunning}}, 0, "KT7_Down.dat", false},
        {"window, another kind came: stays, showing its package", Face::Window, "release=0100;arrive=5000", false,
         StepPage::Welcome, {{"连接的设备需要另一个升级文件，已改为载入："}}, 0, "KT7_Down0100.dat", false},
        {"terminal, devices of the package's kind: warned, then the run", Face::Terminal, "", false,
         StepPage::Progress, {warning}, 0, "KT7_Down.dat", false},
        {"terminal, no device: ends with 2", Face::Terminal, "devices=0", false, StepPage::End,
         {{kMsgDeviceNotFound}}, 2, "KT7_Down.dat", false},
        {"terminal, another update runs: ends", Face::Terminal, "", true, StepPage::End, {{kMsgAnotherUpdateRunning}},
         ExitCodeOf(UpdateOutcome::Locked), "KT7_Down.dat", false},
        {"terminal, another kind came: said, and the run goes on with its package", Face::Terminal,
         "release=0100;arrive=5000", false, StepPage::Progress, {warning}, 0, "KT7_Down0100.dat", true},
        {"worker: its run, unwarned", Face::Worker, "", false, StepPage::Progress, {}, 0, "KT7_Down.dat", false},
        {"worker, devices of two kinds: ends with 2", Face::Worker, "devices=2;release=5512,0100", false,
         StepPage::End, {{kMsgMixedDevices}}, 2, "KT7_Down.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate, c.face);
        bed.Write("KT7_Down.dat");
        bed.Write("KT7_Down0100.dat", "specific");
        NullDiagnostics noLog;
        std::optional<UpdateLock> other;
        if (c.otherUpdateRuns)
            other.emplace(bed.setup.lockPath, noLog);
        UpdateWizard wizard(bed.setup);
        WizardSteps steps(wizard);
        ASSERT_EQ(steps.Start().page, StepPage::Welcome);
        bed.harness.clock.Advance(10000);  // a device with arrive= has come by now

        const WizardStep step = steps.Next();
        EXPECT_EQ(step.page, c.page);
        EXPECT_EQ(BoxesOf(step), FirstLines(c.boxes));
        EXPECT_EQ(step.package.path, bed.folder.File(c.shownFile));
        EXPECT_EQ(!step.notice.empty(), c.notice) << step.notice;
        if (c.page == StepPage::End) {
            EXPECT_EQ(step.end.exitCode, c.exitCode);
            EXPECT_EQ(step.message, step.messages.back().text) << "the ending's message is the one shown";
        }
        for (int device = 0; device < bed.harness.Backend().DeviceCount(); ++device)
            EXPECT_EQ(bed.harness.Backend().ReportCount(device), 0u) << "Next sends no command";
    }
}

// What the progress page is sent at the end: the last event, after the last
// status and before the done flag, the same end the phase returns.
class EndWatchingView final : public DevicePhaseView {
public:
    explicit EndWatchingView(const UpdateWizard& wizard) : m_wizard(wizard) {}
    void OnProgress(const ProgressEvent& event) override
    {
        events.push_back(event.change == ProgressEvent::Change::Status ? event.statusText : "");
    }
    void ShowMessage(const std::string&) override { events.push_back("box"); }
    void OnEnd(const EndState& end) override
    {
        events.push_back("end");
        ends.push_back(end);
        doneAtEnd = m_wizard.Progress().m_bDone.load() != 0;
    }
    std::vector<std::string> events;
    std::vector<EndState> ends;
    bool doneAtEnd = true;

private:
    const UpdateWizard& m_wizard;
};

TEST(WizardSteps, TheDevicePhaseEndsWithItsEndAsTheLastEventAndTheStep)
{
    struct Case {
        const char* shows;
        const char* simulate;
        UpdateOutcome outcome;
        std::string status;  // its start
    };
    const Case cases[] = {
        {"success", "devices=2", UpdateOutcome::Success, "升级成功"},
        {"a boot loader that cannot be checked", "version=Z", UpdateOutcome::Bootloader, kProgressTitle},
        {"a device gone while written", "devices=2;unplug=1@60", UpdateOutcome::UpdateFailed, kUpdateFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate, Face::Window);
        bed.Write("KT7_Down.dat");
        UpdateWizard wizard(bed.setup);
        WizardSteps steps(wizard);
        ASSERT_EQ(steps.Start().page, StepPage::Welcome);
        ASSERT_EQ(steps.Next().page, StepPage::Progress);

        EndWatchingView view(wizard);
        const WizardStep step = steps.RunDevicePhase(view);
        EXPECT_EQ(step.page, StepPage::End);
        EXPECT_EQ(step.end.outcome, c.outcome);
        EXPECT_EQ(step.end.exitCode, ExitCodeOf(c.outcome));
        EXPECT_EQ(step.statusLine.substr(0, c.status.size()), c.status);
        EXPECT_EQ(step.package.path, bed.folder.File("KT7_Down.dat"));
        ASSERT_EQ(view.ends.size(), 1u) << "sent once";
        EXPECT_EQ(view.events.back(), "end") << "the last event";
        EXPECT_EQ(view.events[view.events.size() - 2], step.end.statusText) << "after the last status";
        EXPECT_FALSE(view.doneAtEnd) << "before the done flag a page may watch";
        EXPECT_EQ(view.ends[0].exitCode, step.end.exitCode);
        EXPECT_EQ(EndStep(view.ends[0]).statusLine, step.statusLine) << "the page draws what the step says";
        EXPECT_EQ(wizard.Progress().m_bDone.load(), 1);
    }
}

#ifndef _WIN32
// A record that could not be kept is said below the outcome on the status line.
TEST(WizardSteps, TheStatusLineSaysBelowTheOutcomeWhyNoRecordWasKept)
{
    Bed bed("", Face::Window);
    bed.Write("KT7_Down.dat");
    bed.setup.records = {"/dev/full", "bench-1", 1};
    UpdateWizard wizard(bed.setup);
    WizardSteps steps(wizard);
    ASSERT_EQ(steps.Start().page, StepPage::Welcome);
    ASSERT_EQ(steps.Next().page, StepPage::Progress);
    EndWatchingView view(wizard);
    const WizardStep step = steps.RunDevicePhase(view);
    EXPECT_EQ(step.end.outcome, UpdateOutcome::Success);
    EXPECT_EQ(step.statusLine, step.end.statusText + "\n" + step.end.recordsWarning);
    EXPECT_THAT(step.end.recordsWarning, HasSubstr("/dev/full"));
}
#endif

} // namespace
