// The update wizard without any face: every transition of its two pages as
// a table, on simulated devices and the virtual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <mutex>
#include <string>
#include <vector>

#include "platform/UpdateLock.h"
#include "records/RecordsReading.h"
#include "support/EngineHarness.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"
#include "wizard/UpdateWizard.h"

namespace {

using ::testing::HasSubstr;

// What a face would draw of the device phase.
class RecordingView final : public DevicePhaseView {
public:
    // Appends under m_mutex so that calls arriving from more than one thread append one at a time.
    // onEvent runs after the event is stored and while the lock is still held, so a callback must
    // not call this view's other locking methods, because std::mutex is not recursive.
    void OnProgress(const ProgressEvent& event) override
    {
        std::lock_guard lock(m_mutex);
        events.push_back(event);
        if (onEvent)
            onEvent(event);
    }
    // The records test sets this to read the records file at each status change. Because it runs
    // inside OnProgress, every call sees the events vector already holding the current event.
    std::function<void(const ProgressEvent&)> onEvent;  // sees each event as it is drawn
    void ShowMessage(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        messages.push_back(text);
    }
    // Filters the stored events down to status changes, keeping their arrival order. It reads
    // without the lock, and the tests call it only after RunDevicePhase has returned. So back() is
    // the last status the page was given, and front() is the first.
    std::vector<std::string> Statuses() const
    {
        std::vector<std::string> texts;
        for (const ProgressEvent& event : events)
            if (event.change == ProgressEvent::Change::Status)
                texts.push_back(event.statusText);
        return texts;
    }
    // Works the same way as Statuses, but for phase changes. The tests compare a prefix of this
    // list with the steps each case expects.
    std::vector<std::string_view> Phases() const
    {
        std::vector<std::string_view> phases;
        for (const ProgressEvent& event : events)
            if (event.change == ProgressEvent::Change::Phase)
                phases.push_back(event.phase);
        return phases;
    }

    // Every end call is kept rather than the last one only, so a test can check that the page was
    // sent its end exactly once.
    void OnEnd(const EndState& end) override
    {
        std::lock_guard lock(m_mutex);
        ends.push_back(end);
    }

    // Every progress event in arrival order, both status and phase changes. Statuses and Phases
    // derive their lists from it.
    std::vector<ProgressEvent> events;
    // Each text the wizard asked to show as a message box, in order.
    std::vector<std::string> messages;
    std::vector<EndState> ends;

private:
    std::mutex m_mutex;
};

// Simulated devices, a folder that stands for the program's, and the setup
// a face would give the wizard.
struct Bed {
    // The simulate string configures the harness's simulated devices and their behaviour. Cases
    // combine keys with ';', for example "devices=2;unplug=1@60".
    explicit Bed(const std::string& simulate = "") : harness(simulate) {}
    // Replaces the sample package's update time before building the file. The welcome summary
    // later shows it as "Update Time:<value>", which lets a test tell which of several files was
    // loaded.
    void Write(const std::string& name, const std::string& updateTime = "generic")
    {
        PackageSpec contents = SamplePackageSpec();
        contents.updateTime = updateTime;
        WriteBytesToFile(folder.File(name), BuildPackageFile(contents));
    }
    // The members are initialised in declaration order, and setup reads harness.context and
    // folder.Path(). So setup must stay declared after both of them.
    EngineHarness harness;
    PackageTempDir folder;
    // The folder goes in the middle slot of places. false and the empty string fill the next two
    // fields, and kWatchPeriodMs the last. Tests then adjust installed, places, lockPath, records
    // or canStay before building a wizard.
    WizardSetup setup{harness.context, {"", folder.Path(), ""}, false, "", kWatchPeriodMs};
};

using Kind = WelcomeState::Kind;

// Each case gets a fresh bed, prepares files or setup, and checks only what Start answers. A
// loaded case must name a summary, a path and a package; the others must name a message and no
// package. No case may send a device any report.
TEST(WizardStart, AnswersLoadedMissingOrDamaged)
{
    struct Case {
        const char* shows;
        const char* simulate;
        std::function<void(Bed&)> prepare;
        Kind kind;
        std::string releaseText;
        bool note;           // "请确认已连接设备！" first
        // Whether the message box comes before the request to choose a file.
        bool messageFirst;
        const char* message;  // the first line of the message box
    };
    // The second case writes both packages, and its device reports release 0100, so
    // KT7_Down0100.dat with update time "specific" is expected. The damaged case writes three
    // bytes where the package should be.
    const Case cases[] = {
        {"the generic package beside the program", "", [](Bed& b) { b.Write("KT7_Down.dat"); }, Kind::Loaded, "",
         false, true, nullptr},
        {"the device's own package", "release=0100",
         [](Bed& b) {
             b.Write("KT7_Down.dat");
             b.Write("KT7_Down0100.dat", "specific");
         },
         Kind::Loaded, "0100", false, true, nullptr},
        {"no device: the generic package after a note", "devices=0", [](Bed& b) { b.Write("KT7_Down.dat"); },
         Kind::Loaded, "", true, true, nullptr},
        {"no package: ask for one after the message", "", [](Bed&) {}, Kind::NoPackage, "", false, true,
         kMsgCannotOpenPackage},
        {"installed, no package: ask at once", "",
         [](Bed& b) { b.setup.installed = true; }, Kind::NoPackage, "", false, false, kMsgCannotOpenPackage},
        {"installed, a named folder without it: the message first", "",
         [](Bed& b) {
             b.setup.installed = true;
             b.setup.places.choice = b.folder.Path();
         },
         Kind::NoPackage, "", false, true, kMsgCannotOpenPackage},
        {"a damaged package", "", [](Bed& b) { WriteBytesToFile(b.folder.File("KT7_Down.dat"), {'K', 'T', '7'}); },
         Kind::Damaged, "", false, true, kMsgPackageReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate);
        c.prepare(bed);
        UpdateWizard wizard(bed.setup);
        const WelcomeState state = wizard.Start();
        EXPECT_EQ(state.kind, c.kind);
        // A plain note is expected only when no device is attached. Every other case expects an
        // empty note.
        EXPECT_EQ(state.note, c.note ? kMsgConnectDevice : "");
        if (c.kind == Kind::Loaded) {
            EXPECT_THAT(state.summary, HasSubstr("Solution:KT7.0"));
            EXPECT_EQ(state.releaseText, c.releaseText);
            // The expected path is derived from releaseText. For example, "0100" gives
            // KT7_Down0100.dat and an empty text gives KT7_Down.dat.
            EXPECT_EQ(state.path,
                      bed.folder.File(c.releaseText.empty() ? "KT7_Down.dat" : "KT7_Down" + c.releaseText + ".dat"));
            EXPECT_NE(wizard.Package(), nullptr);
        } else {
            // Only the text up to the first newline is compared. A message without a newline has
            // find return npos, so the whole message is compared.
            EXPECT_EQ(state.message.substr(0, state.message.find('\n')), c.message);
            EXPECT_EQ(state.messageFirst, c.messageFirst);
            EXPECT_EQ(wizard.Package(), nullptr);
        }
        // Every simulated device must have received zero reports, so Start only reads files and
        // lists devices.
        for (int device = 0; device < bed.harness.Backend().DeviceCount(); ++device)
            EXPECT_EQ(bed.harness.Backend().ReportCount(device), 0u) << "the start sends no command";
    }
}

// One wizard goes through all three cases in order, so each case starts from whatever package the
// previous one left in use.
TEST(WizardChooseFile, LoadsTheFileOrKeepsThePackageInUse)
{
    Bed bed;
    bed.Write("KT7_Down.dat");
    bed.Write("dropped.dat", "dropped");
    WriteBytesToFile(bed.folder.File("damaged.dat"), {'K', 'T', '7'});
    UpdateWizard wizard(bed.setup);
    ASSERT_EQ(wizard.Start().kind, Kind::Loaded);

    struct Case {
        const char* file;
        Kind kind;
        std::string shownPath;  // the welcome page's path afterwards
    };
    // damaged.dat and the missing gone.dat each leave KT7_Down.dat shown and in use. Only
    // dropped.dat, which loads, replaces it.
    const Case cases[] = {
        {"damaged.dat", Kind::Damaged, bed.folder.File("KT7_Down.dat")},
        {"gone.dat", Kind::NoPackage, bed.folder.File("KT7_Down.dat")},
        {"dropped.dat", Kind::Loaded, bed.folder.File("dropped.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const WelcomeState state = wizard.ChooseFile(bed.folder.File(c.file));
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(wizard.Welcome().path, c.shownPath);
        EXPECT_NE(wizard.Package(), nullptr) << "a package is always in use";
    }
    // Checked once after the loop: the summary now comes from dropped.dat, whose update time was
    // set to "dropped".
    EXPECT_THAT(wizard.Welcome().summary, HasSubstr("Update Time:dropped"));
}

// Each case starts a wizard on the generic package and asks Next once. It then checks the answer,
// whether the wizard holds the lock, and that no device was sent a report.
TEST(WizardNext, StaysWithTheReasonOrGoesOn)
{
    using Next = NextAnswer::Kind;
    struct Case {
        const char* shows;
        const char* simulate;
        bool otherUpdateRuns;
        bool specificPackage;
        Next kind;
        std::string message;  // its start
        // Whether Next loaded a different package and returns a new welcome page with it.
        bool welcomeChanged;
    };
    // The hidfail case lists two devices, yet it must answer NoHidService rather than NoDevice.
    // The two KindChanged cases differ only in whether KT7_Down0100.dat exists: with it the
    // welcome changes, without it the answer is the cannot-open message.
    const Case cases[] = {
        {"another update runs", "", true, false, Next::Locked, kMsgAnotherUpdateRunning, false},
        {"no device", "devices=0", false, false, Next::NoDevice, kMsgDeviceNotFound, false},
        {"the HID layer did not start: not taken for no device", "devices=2;hidfail=no CM_Register_Notification",
         false, false, Next::NoHidService, "无法启动USB设备服务：hid_init() failed: no CM_Register_Notification",
         false},
        {"devices of two kinds, each named with its package", "devices=2;release=5512,0100", false, false,
         Next::TwoKinds,
         std::string(kMsgMixedDevices) + "\n连接的设备：版本号 5512（升级文件 KT7_Down.dat）、版本号 0100（升级文件 "
                                         "KT7_Down0100.dat）",
         false},
        {"a device of another kind came: its package is shown first", "release=0100;arrive=5000", false, true,
         Next::KindChanged, "连接的设备需要另一个升级文件", true},
        {"a device of another kind came without its package", "release=0100;arrive=5000", false, false,
         Next::KindChanged, kMsgCannotOpenPackage, false},
        {"devices of the package's kind", "devices=2", false, false, Next::GoOn, kMsgDoNotDisturb, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate);
        bed.Write("KT7_Down.dat");
        if (c.specificPackage)
            bed.Write("KT7_Down0100.dat", "specific");
        // The lock file lives in each bed's own temporary folder, so cases do not share a lock.
        bed.setup.lockPath = bed.folder.File("update.lock");
        NullDiagnostics noLog;
        std::optional<UpdateLock> other;
        // This lock is taken before the wizard exists, standing for another update already
        // running.
        if (c.otherUpdateRuns)
            other.emplace(bed.setup.lockPath, noLog);
        UpdateWizard wizard(bed.setup);
        ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
        bed.harness.clock.Advance(10000);  // a device with arrive= has come by now

        const NextAnswer answer = wizard.Next();
        EXPECT_EQ(answer.kind, c.kind);
        // Compares only as many characters as the expected start has. A shorter answer is taken
        // whole, so it fails the check.
        EXPECT_EQ(answer.message.substr(0, c.message.size()), c.message);
        // The expected icon is derived from the kind, so only GoOn answers may carry it.
        EXPECT_EQ(answer.warningIcon, c.kind == Next::GoOn) << "only the warning before the run has the icon";
        EXPECT_EQ(answer.welcomeChanged, c.welcomeChanged);
        // After a changed welcome, a second Next with the shown package must go on. That run keeps
        // an m_cmdCodeOffset of 0x40.
        if (c.welcomeChanged) {
            EXPECT_THAT(answer.welcome.summary, HasSubstr("Update Time:specific"));
            EXPECT_EQ(wizard.Welcome().path, bed.folder.File("KT7_Down0100.dat"));
            EXPECT_EQ(wizard.Next().kind, Next::GoOn) << "Next again goes on with the shown package";
            EXPECT_EQ(wizard.Devices().m_cmdCodeOffset, 0x40);
        }
        // Only a run that goes on holds the lock; one that stays lets it go.
        other.reset();
        // other.reset() runs first so the probe only meets the wizard's hold. Two traced cases: on
        // GoOn the wizard holds the lock, so Held() is false and HasRun() is true. On Locked both
        // holds are gone, so Held() is true and HasRun() is false.
        UpdateLock probe(bed.setup.lockPath, noLog);
        EXPECT_EQ(probe.Held(), wizard.HasRun() == false) << "the lock is held exactly while a run may go on";
        for (int device = 0; device < bed.harness.Backend().DeviceCount(); ++device)
            EXPECT_EQ(bed.harness.Backend().ReportCount(device), 0u) << "Next sends no command";
    }
}

// A terminal or a worker cannot stay on a page: the model goes on with the
// package the devices attached now take, saying which, and ends an attempt
// that cannot run itself, with its record; the devices of another update
// are left to that one's records.
TEST(WizardNext, AFaceThatCannotStayIsAnsweredWithTheWholeStep)
{
    using Next = NextAnswer::Kind;
    // Same setup as the previous test, but with canStay false and a records file. The test checks
    // how Next finishes the whole step by itself.
    struct Case {
        const char* shows;
        const char* simulate;
        bool otherUpdateRuns;
        Next kind;
        bool notice;
        size_t records;  // lines in the records file after Next
    };
    // The record counts follow from the devices involved. Two kinds of device give one record
    // each, 2 in all. No device gives nothing to record. A locked run leaves its devices to the
    // other update, so it writes 0.
    const Case cases[] = {
        {"a device of another kind came: its package is used", "release=0100;arrive=5000", false, Next::GoOn, true,
         0},
        {"no device: ended and recorded as such", "devices=0", false, Next::NoDevice, false, 0},
        {"devices of two kinds: ended, one record each", "devices=2;release=5512,0100", false, Next::TwoKinds, false,
         2},
        {"another update runs: not this one's records", "devices=2", true, Next::Locked, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate);
        bed.Write("KT7_Down.dat");
        bed.Write("KT7_Down0100.dat", "specific");
        bed.setup.lockPath = bed.folder.File("update.lock");
        // Station empty and attempt 1. The records test shows that these two values are written
        // into every record.
        bed.setup.records = {bed.folder.File("records.jsonl"), "", 1};
        // With canStay false, Next cannot leave the user on a page. It either switches to the
        // devices' package and goes on, or ends the attempt.
        bed.setup.canStay = false;
        NullDiagnostics noLog;
        std::optional<UpdateLock> other;
        if (c.otherUpdateRuns)
            other.emplace(bed.setup.lockPath, noLog);
        UpdateWizard wizard(bed.setup);
        wizard.Start();
        bed.harness.clock.Advance(10000);  // a device with arrive= has come by now

        const NextAnswer answer = wizard.Next();
        EXPECT_EQ(answer.kind, c.kind);
        // A notice is expected only when Next switched packages. It must name the file it switched
        // to.
        EXPECT_EQ(!answer.notice.empty(), c.notice) << answer.notice;
        if (c.notice) {
            EXPECT_THAT(answer.notice, HasSubstr("KT7_Down0100.dat"));
            EXPECT_THAT(answer.welcome.summary, HasSubstr("Update Time:specific"));
            EXPECT_EQ(wizard.Devices().m_cmdCodeOffset, 0x40);
        }
        // For the ending kinds, End() must already carry the answer's outcome. GoOn has not ended,
        // and Locked leaves the ending to the other update.
        if (c.kind != Next::GoOn && c.kind != Next::Locked) {
            EXPECT_EQ(wizard.End().outcome, answer.outcome) << "the attempt has ended";
        }
        // Counted after Next alone, with no device phase run.
        EXPECT_EQ(ReadRecordsFile(bed.setup.records.path).records.size(), c.records);
    }
}

// A HID layer that did not start is said at the start too, instead of the
// request to plug a device in, and it has its own ending and exit code.
TEST(WizardNext, AHidLayerThatDidNotStartIsNamedWithItsReason)
{
    // The hidfail key makes the harness's HID start fail with the given reason text.
    Bed bed("hidfail=no CM_Register_Notification");
    bed.Write("KT7_Down.dat");
    bed.setup.lockPath = bed.folder.File("update.lock");
    UpdateWizard wizard(bed.setup);
    const std::string said = "无法启动USB设备服务：hid_init() failed: no CM_Register_Notification";
    // Start answers with the HID failure as its note, in place of the request to connect a device.
    EXPECT_EQ(wizard.Start().note, said);
    const NextAnswer answer = wizard.Next();
    EXPECT_EQ(answer.message, said);
    EXPECT_EQ(answer.outcome, UpdateOutcome::NoHidService);
    // NoHidService maps to exit code 7 through ExitCodeOf.
    EXPECT_EQ(ExitCodeOf(answer.outcome), 7);
    EXPECT_FALSE(wizard.HasRun());
}

// One row of the device-phase table. logPointer is compared with whether the harness diagnostics
// hold errors, not with EndState::logPointer.
struct PhaseCase {
    const char* shows;
    const char* simulate;
    UpdateOutcome outcome;
    std::vector<std::string_view> firstPhases;  // the start of the steps the page is shown
    std::string finalStatus;               // its start
    std::vector<std::string> messages;     // every box but the warning
    std::vector<DeviceResultKind> results;
    bool logPointer;
};

// Each case starts, goes on and runs the device phase through a RecordingView. It then compares
// the end, the shown statuses, the phase prefix, the message boxes and each device's result.
TEST(WizardDevicePhase, ShowsTheBootLoaderStepThenTheRunAndEndsWithItsOutcome)
{
    using R = DeviceResultKind;
    // version=A107 adds a bootloader-refresh phase and still succeeds. version=Z stops after the
    // check with one box. In both unplug cases the results read sim-0 Stopped, then sim-1 Failed.
    const PhaseCase cases[] = {
        {"success", "devices=2", UpdateOutcome::Success, {"bootloader-check", "reset"}, "升级成功，可以断开连接，耗时",
         {}, {R::Updated, R::Updated}, false},
        {"an old boot loader is rewritten as a step of its own", "version=A107", UpdateOutcome::Success,
         {"bootloader-check", "bootloader-refresh", "reset"}, "升级成功", {}, {R::Updated}, false},
        {"a boot loader that can't be checked stops the run before it begins", "version=Z", UpdateOutcome::Bootloader,
         {"bootloader-check"}, kProgressTitle, {kMsgBootloaderFailed}, {R::Failed}, true},
        {"a device gone while written: named in the box, the status and the results", "devices=2;unplug=1@60",
         UpdateOutcome::UpdateFailed, {"bootloader-check", "reset"},
         std::string(kUpdateFailedText) + "（设备 sim-1）",
         {std::string(AreaWriteFailedMessage(2)) + "\n设备 sim-1：" + kCauseDeviceGone}, {R::Stopped, R::Failed},
         true},
        {"a device gone after Next fails the run, not skipped by it", "devices=2;unplug=1@2", UpdateOutcome::Bootloader,
         {"bootloader-check"}, kProgressTitle, {std::string(kMsgBootloaderFailed) + "\n设备 sim-1：" + kCauseDeviceGone},
         {R::Stopped, R::Failed}, true},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate);
        bed.Write("KT7_Down.dat");
        WriteBytesToFile(bed.folder.File("Smpl_HIDTransfer.bin"), std::vector<uint8_t>(1000, 0x5A));
        UpdateWizard wizard(bed.setup);
        ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
        ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);

        RecordingView view;
        wizard.RunDevicePhase(view);
        // m_bDone is the value the page's watch reads. 1 means the run's end became visible there.
        ASSERT_EQ(wizard.Progress().m_bDone.load(), 1) << "the page's watch sees every ending";
        const EndState& end = wizard.End();
        EXPECT_EQ(end.outcome, c.outcome);
        EXPECT_EQ(end.exitCode, ExitCodeOf(c.outcome));
        // Only a prefix is compared, because success texts go on with the elapsed time and failure
        // texts with a device name.
        EXPECT_EQ(end.statusText.substr(0, c.finalStatus.size()), c.finalStatus);
        EXPECT_EQ(view.Statuses().back(), end.statusText) << "the page shows the end it is told";
        const std::vector<std::string_view> phases = view.Phases();
        ASSERT_GE(phases.size(), c.firstPhases.size());
        // Only the first phases are fixed. For success, phases must begin with bootloader-check
        // and then reset; any later phases are not checked.
        EXPECT_EQ(std::vector<std::string_view>(phases.begin(), phases.begin() + c.firstPhases.size()), c.firstPhases);
        // Every case, including one that fails the check, first shows the boot-loader checking
        // text.
        EXPECT_EQ(view.Statuses().front(), kCheckingBootloaderText);
        EXPECT_EQ(view.messages.size(), c.messages.size());
        // Each box is compared by the expected prefix. The separate size check makes any extra or
        // missing box fail.
        for (size_t i = 0; i < c.messages.size() && i < view.messages.size(); ++i)
            EXPECT_EQ(view.messages[i].substr(0, c.messages[i].size()), c.messages[i]);
        ASSERT_EQ(end.results.size(), c.results.size());
        for (size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(end.results[i].kind, c.results[i]) << i;
        // The harness's log is kept nowhere a user could look.
        EXPECT_EQ(end.logPointer, "");
        // Failure cases must leave errors in the harness log, and success cases none.
        EXPECT_EQ(bed.harness.diagnostics.HoldsErrors(), c.logPointer);
    }
}

// A log kept in a file: a failure's end points at it, a success's does not.
TEST(WizardDevicePhase, PointsAtTheLogOnlyWhenItHoldsTheFailure)
{
    // Forwards text to a CapturingDiagnostics and reports a fixed log path. This stands for a log
    // kept in a file the user can open.
    struct FileLog final : DiagnosticsSink {
        void Write(std::string_view text) override { captured.Write(text); }
        std::string LogPath() const override { return "/home/user/.local/state/kt7-updater/kt7-updater.log"; }
        bool HoldsErrors() const override { return captured.HoldsErrors(); }
        CapturingDiagnostics captured;
    };
    // The same single device, once left in place and once unplugged, giving one success and one
    // failure.
    for (const char* simulate : {"devices=1", "devices=1;unplug=0@60"}) {
        SCOPED_TRACE(simulate);
        Bed bed(simulate);
        bed.Write("KT7_Down.dat");
        FileLog log;
        // Everything comes from the harness except the diagnostics, which are replaced by the
        // FileLog.
        RunContext context{bed.harness.Backend(), bed.harness.clock, bed.harness.prompter, log, bed.harness.hold};
        const WizardSetup setup{context, bed.setup.places, false, "", kWatchPeriodMs};
        UpdateWizard wizard(setup);
        ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
        ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
        RecordingView view;
        wizard.RunDevicePhase(view);
        const bool failed = wizard.End().outcome != UpdateOutcome::Success;
        // On failure the end must read kSeeLogText followed by LogPath(). On success it must be
        // empty.
        EXPECT_EQ(wizard.End().logPointer, failed ? std::string(kSeeLogText) + log.LogPath() : "");
        // Both runs write a result line for sim-0, whether they succeed or fail.
        EXPECT_THAT(log.captured.Text(), HasSubstr("Result: sim-0"));
    }
}

// Every device of an ending gets one whole record: the device that failed
// with its message, the one it stopped as stopped; a worker that could not
// begin, its own. A records file that cannot be written is said once and
// changes nothing else.
TEST(WizardRecords, EveryDeviceOfAnEndingIsRecordedOnce)
{
    struct Case {
        const char* shows;
        const char* simulate;
        bool run;  // false: the attempt ends before its run
        std::vector<std::string> results;
    };
    // The attempt that never began still gets one record, marked failed, for its single device.
    const Case cases[] = {
        {"two devices updated", "devices=2", true, {kResultSuccess, kResultSuccess}},
        {"one of two unplugged", "devices=2;unplug=1@60", true, {kResultStopped, kResultFailed}},
        {"an attempt that never began", "devices=1", false, {kResultFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed(c.simulate);
        bed.Write("KT7_Down.dat");
        // The records path points into a "records" subfolder that the test never creates. Every
        // record must carry station "bench-1" and attempt 2.
        bed.setup.records = {bed.folder.File("records/records.jsonl"), "bench-1", 2};
        UpdateWizard wizard(bed.setup);
        ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
        if (c.run) {
            ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
            RecordingView view;
            // Shown last: by then every record is on disk.
            size_t recordedWhenShown = 0;
            // The file is read again at every status change, and the last assignment wins. After
            // the run the value is therefore the count on disk when the final status was shown.
            view.onEvent = [&](const ProgressEvent& event) {
                if (event.change == ProgressEvent::Change::Status)
                    recordedWhenShown = ReadRecordsFile(bed.setup.records.path).records.size();
            };
            wizard.RunDevicePhase(view);
            EXPECT_EQ(recordedWhenShown, c.results.size()) << "the outcome was shown before it was recorded";
        } else {
            // Ends the attempt as NoDevice without a device phase, as Next does when the face
            // cannot stay.
            wizard.EndWithoutRun(UpdateOutcome::NoDevice, kMsgDeviceNotFound);
        }
        EXPECT_EQ(wizard.End().recordsWarning, "");
        const RecordsFileContents read = ReadRecordsFile(bed.setup.records.path);
        EXPECT_TRUE(read.warnings.empty());
        ASSERT_EQ(read.records.size(), c.results.size());
        // Records are expected in device order, so record i belongs to sim-i.
        for (size_t i = 0; i < c.results.size(); ++i) {
            const DeviceRecord& record = read.records[i];
            EXPECT_EQ(record.result, c.results[i]) << i;
            EXPECT_EQ(record.location, "sim-" + std::to_string(i));
            EXPECT_EQ(record.station, "bench-1");
            EXPECT_EQ(record.attempt, 2);
            EXPECT_EQ(record.packageFile, "KT7_Down.dat");
            // 64 characters is the length of a SHA-256 digest written in hex.
            EXPECT_EQ(record.packageSha256.size(), 64u);
            EXPECT_EQ(record.release, "5512");
            // A message is present exactly when the result is not success.
            EXPECT_EQ(record.message.empty(), record.result == kResultSuccess);
        }
    }
}

// A backend whose handles throw from the given written report on, as a failed
// allocation or a library's error would deep inside a write; or whose
// listing throws before any device is opened.
class ThrowingBackend final : public HidBackend {
public:
    // throwAtWrite is a count, starting at 1, of the writes made after Start. throwOnList makes
    // listing throw once Start has been called.
    ThrowingBackend(HidBackend& inner, int throwAtWrite, bool throwOnList)
        : m_inner(inner), m_throwAtWrite(throwAtWrite), m_throwOnList(throwOnList)
    {
    }
    // Listing throws only after Start. That lets the wizard's Start and Next enumerate normally,
    // and only the device phase meets the throw.
    std::vector<HidDeviceInfo> Enumerate() override
    {
        if (m_throwOnList && m_started)
            throw std::runtime_error("listing failed");
        return m_inner.Enumerate();
    }
    // Each opened handle is wrapped, and a failed open stays null. Wrapped handles hold a
    // reference to this backend, so the backend must outlive them.
    std::unique_ptr<HidDeviceHandle> Open(const std::string& path) override
    {
        std::unique_ptr<HidDeviceHandle> handle = m_inner.Open(path);
        if (!handle)
            return nullptr;
        return std::make_unique<Handle>(std::move(handle), *this);
    }
    // Arms both throws. Writes and listings before this call are neither counted nor thrown from.
    void Start() { m_started = true; }

private:
    class Handle final : public HidDeviceHandle {
    public:
        Handle(std::unique_ptr<HidDeviceHandle> inner, ThrowingBackend& backend)
            : m_inner(std::move(inner)), m_backend(backend)
        {
        }
        // The counter lives on the backend, so writes to every device count together. With 200,
        // writes 1 to 199 pass through and write 200 throws, as does every later write. Before
        // Start the && skips the increment.
        int Write(const uint8_t* report, size_t length, uint32_t timeoutMs) override
        {
            if (m_backend.m_started && ++m_backend.m_writes >= m_backend.m_throwAtWrite)
                throw std::bad_alloc();
            return m_inner->Write(report, length, timeoutMs);
        }
        // Reads always pass through, so only writes and listing can throw.
        int Read(uint8_t* payload, size_t capacity, uint32_t timeoutMs) override
        {
            return m_inner->Read(payload, capacity, timeoutMs);
        }

    private:
        std::unique_ptr<HidDeviceHandle> m_inner;
        ThrowingBackend& m_backend;
    };

    HidBackend& m_inner;
    const int m_throwAtWrite;
    const bool m_throwOnList;
    bool m_started = false;
    // Writes counted since Start, over all handles.
    int m_writes = 0;
};

// Whatever throws, and wherever it throws, the run must end as UpdateFailed, exactly once, with
// records for both devices.
TEST(WizardDevicePhase, AnythingThrownEndsTheRunAsAFailedUpdateAndIsRecorded)
{
    struct Case {
        const char* shows;
        int throwAtWrite;
        bool throwOnList;
    };
    // A threshold of 1 << 30 is never reached, so in the last case only the listing throws.
    const Case cases[] = {
        {"thrown by the boot-loader check's first report", 1, false},
        {"thrown in the middle of writing the areas", 200, false},
        {"thrown while the devices are listed", 1 << 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Bed bed("devices=2");
        bed.Write("KT7_Down.dat");
        // Declared before the wizard, so it is destroyed after the wizard and any handles it
        // opened.
        ThrowingBackend backend(bed.harness.context.hid, c.throwAtWrite, c.throwOnList);
        RunContext context{backend, bed.harness.context.clock, bed.harness.context.prompter,
                           bed.harness.context.diagnostics, bed.harness.hold};
        WizardSetup setup{context, bed.setup.places, false, "", kWatchPeriodMs};
        setup.records = {bed.folder.File("records.jsonl"), "", 1};
        UpdateWizard wizard(setup);
        ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
        ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
        // Armed only after Next has gone on, so the throws land inside RunDevicePhase.
        backend.Start();

        RecordingView view;
        EndState end;
        // RunDevicePhase must catch what the backend throws and still return an end.
        ASSERT_NO_THROW(end = wizard.RunDevicePhase(view));
        EXPECT_EQ(wizard.Progress().m_bDone.load(), 1) << "the page's watch sees the end";
        ASSERT_EQ(view.ends.size(), 1u) << "the page is sent the end once";
        EXPECT_EQ(view.ends[0].outcome, UpdateOutcome::UpdateFailed);
        EXPECT_EQ(end.outcome, UpdateOutcome::UpdateFailed);
        // UpdateFailed maps to exit code 4 here, and the final status is the plain failure text.
        EXPECT_EQ(end.exitCode, 4);
        EXPECT_EQ(end.statusText, kUpdateFailedText);
        EXPECT_EQ(view.Statuses().back(), kUpdateFailedText);
        ASSERT_FALSE(view.messages.empty());
        EXPECT_EQ(view.messages.back(), kMsgUpdateStopped);
        EXPECT_TRUE(bed.harness.diagnostics.HoldsErrors());
        const RecordsFileContents read = ReadRecordsFile(setup.records.path);
        // Both devices get a record, even when the throw came while listing, and neither record
        // may read success.
        ASSERT_EQ(read.records.size(), 2u) << "each device of the run is recorded";
        for (const DeviceRecord& record : read.records)
            EXPECT_NE(record.result, kResultSuccess);
    }
}

#ifndef _WIN32
// On Linux-like systems /dev/full accepts opening and fails every write with no space left, hence
// the _WIN32 exclusion.
TEST(WizardRecords, ARecordThatCannotBeWrittenIsSaidOnceAndTheOutcomeStands)
{
    Bed bed("devices=2");
    bed.Write("KT7_Down.dat");
    bed.setup.records = {"/dev/full", "bench-1", 1};
    UpdateWizard wizard(bed.setup);
    ASSERT_EQ(wizard.Start().kind, Kind::Loaded);
    ASSERT_EQ(wizard.Next().kind, NextAnswer::Kind::GoOn);
    RecordingView view;
    wizard.RunDevicePhase(view);
    // The failed record write changes only recordsWarning. The outcome stays Success, and the
    // warning names the path.
    EXPECT_EQ(wizard.End().outcome, UpdateOutcome::Success);
    EXPECT_THAT(wizard.End().recordsWarning, HasSubstr("未能保存升级记录"));
    EXPECT_THAT(wizard.End().recordsWarning, HasSubstr("/dev/full"));
}
#endif

} // namespace
