// The bench run (--parallel, --watch, status) without any face: the lock,
// the devices, each device's attempts and retries, the rows and the exit
// code, on simulated devices and the virtual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Diagnostics.h"
#include "platform/UpdateLock.h"
#include "support/EngineHarness.h"
#include "platform/Sha256.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"
#include "wizard/BenchRun.h"
#include "wizard/BenchWorker.h"
#include "wizard/ExitCodes.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What a face would draw of a bench run, by device location.
class RecordingDisplay final : public WatchDeviceDisplay {
public:
    // Locations are indexed by device number. They are given up front when the devices are known
    // at the start, or added by Started as a watch meets them. at() throws on a number it was
    // never given.
    explicit RecordingDisplay(std::vector<std::string> locations = {}) : m_locations(std::move(locations)) {}

    // Keeps only status changes, and the latest one per location wins.
    void OnProgress(int device, const ProgressEvent& event) override
    {
        std::lock_guard lock(m_mutex);
        if (event.change == ProgressEvent::Change::Status)
            lastStatus[m_locations.at(device)] = event.statusText;
    }
    void PrintMessage(int device, const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        messages.push_back(m_locations.at(device) + ": " + text);
    }
    void PrintLine(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        lines.push_back(text);
    }
    // Counts calls; every run test here expects exactly one.
    void Finish() override { ++finished; }
    // The new index is the location's position in the list. Given {"sim-0", "sim-1"} up front, the
    // first Started returns 2.
    int Started(const std::string& location) override
    {
        std::lock_guard lock(m_mutex);
        m_locations.push_back(location);
        return static_cast<int>(m_locations.size()) - 1;
    }
    // Entries read as "location ok result" or "location failed result". The watch test matches
    // them by prefix.
    void Ended(int device, bool succeeded, const std::string& result) override
    {
        std::lock_guard lock(m_mutex);
        ended.push_back(m_locations.at(device) + (succeeded ? " ok " : " failed ") + result);
    }
    size_t EndedCount()
    {
        std::lock_guard lock(m_mutex);
        return ended.size();
    }

    std::map<std::string, std::string> lastStatus;  // each device's status text as it was left
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    std::vector<std::string> ended;
    int finished = 0;

private:
    // Guards the recorded lists, because worker threads call in at the same time. The stop
    // callbacks poll EndedCount while workers append.
    std::mutex m_mutex;
    std::vector<std::string> m_locations;
};

// Simulated devices, a folder holding the generic package, and the lock a
// bench run takes.
struct Bench {
    // Writes the generic package before any run is made, so every Start finds it.
    explicit Bench(const std::string& simulate) : harness(simulate)
    {
        WriteBytesToFile(folder.File("KT7_Down.dat"), BuildPackageFile(SamplePackageSpec()));
    }
    // The lock lives in this bench's own temp folder, so cases never share a lock.
    std::string LockPath() const { return folder.File("kt7-update.lock"); }

    EngineHarness harness;
    PackageTempDir folder;
    // Only the second place is set, to the temp folder; the other two are empty.
    PackagePlaces places{"", folder.Path(), ""};
};

// Keeps the runs' order, so a display seeded with it numbers devices the same way as
// start.devices.
std::vector<std::string> LocationsOf(const std::vector<DeviceRun>& runs)
{
    std::vector<std::string> locations;
    for (const DeviceRun& run : runs)
        locations.push_back(run.device.location);
    return locations;
}

// "sim-0 #2 4": each attempt's device, number and exit code.
std::vector<std::string> Rows(const std::vector<DeviceRun>& runs)
{
    std::vector<std::string> rows;
    for (const DeviceRun& run : runs)
        rows.push_back(run.device.location + " #" + std::to_string(run.attempt) + " " +
                       std::to_string(ExitCodeOf(run.outcome)));
    // Example: a device that dropped and then succeeded on its retry gives "sim-0 #1 4" and "sim-0
    // #2 0".
    return rows;
}

TEST(BenchStart, AnotherUpdateHoldingTheLockRefusesEveryKindOfRunOnce)
{
    struct Case {
        const char* what;
        BenchKind kind;
        std::vector<std::string> rows;  // what the --json lines report
    };
    // When refused, --parallel still reports one row per attached device, each as attempt 1 with
    // code 5. A watch and status report no device.
    const Case cases[] = {
        {"--parallel: every device attached, as refused", BenchKind::SideBySide, {"sim-0 #1 5", "sim-1 #1 5"}},
        {"--watch", BenchKind::Watch, {}},
        {"status", BenchKind::Status, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench("devices=2;reattach=0");
        NullDiagnostics log;
        // Held for the whole case and released when it leaves scope at the end of the iteration.
        UpdateLock other(bench.LockPath(), log);
        ASSERT_TRUE(other.Held());
        BenchRun run(c.kind, bench.harness.context, bench.places, bench.LockPath());
        const BenchStart start = run.Start();
        EXPECT_EQ(start.kind, BenchStart::Kind::Locked);
        EXPECT_EQ(start.exitCode, 5);
        EXPECT_EQ(start.message, kMsgAnotherUpdateRunning);
        EXPECT_EQ(Rows(start.devices), c.rows);
        // Start returns the message without printing it; printing is left to the caller.
        EXPECT_TRUE(bench.harness.Messages().empty()) << "the face says it, once";
    }
}

// The run holds the lock from its start until it is gone, and its own
// workers do not take it again.
TEST(BenchStart, ARunHoldsTheLockUntilItEnds)
{
    Bench bench("devices=2;reattach=0");
    auto first = std::make_unique<BenchRun>(BenchKind::SideBySide, bench.harness.context, bench.places,
                                            bench.LockPath());
    // A Ready start keeps the lock held, so the Status run made meanwhile is refused.
    ASSERT_EQ(first->Start().kind, BenchStart::Kind::Ready);
    BenchRun meanwhile(BenchKind::Status, bench.harness.context, bench.places, bench.LockPath());
    EXPECT_EQ(meanwhile.Start().kind, BenchStart::Kind::Locked);

    RecordingDisplay display({"sim-0", "sim-1"});
    // The update succeeds while the run still holds the lock, which shows its workers do not try
    // to take it again.
    const BenchEnd end = first->UpdateSideBySide(display);
    EXPECT_EQ(end.exitCode, 0) << testing::PrintToString(display.messages);
    EXPECT_EQ(Rows(end.attempts), (std::vector<std::string>{"sim-0 #1 0", "sim-1 #1 0"}));
    // Destroying the run releases the lock, so the next Status start is Ready.
    first.reset();
    BenchRun after(BenchKind::Status, bench.harness.context, bench.places, bench.LockPath());
    EXPECT_EQ(after.Start().kind, BenchStart::Kind::Ready);
}

TEST(BenchStart, NoDeviceAttached)
{
    struct Case {
        const char* what;
        BenchKind kind;
        BenchStart::Kind answer;
        const char* message;
    };
    // With nothing attached, --parallel and status end at Start with exit code 2. A watch is Ready
    // with no message and exit code 0, and waits for devices.
    const Case cases[] = {
        {"--parallel", BenchKind::SideBySide, BenchStart::Kind::NoDevice, kMsgDeviceNotFound},
        {"status", BenchKind::Status, BenchStart::Kind::NoDevice, kStatusNoDeviceText},
        {"a watch waits for its devices", BenchKind::Watch, BenchStart::Kind::Ready, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench("devices=0");
        BenchRun run(c.kind, bench.harness.context, bench.places, bench.LockPath());
        const BenchStart start = run.Start();
        EXPECT_EQ(start.kind, c.answer);
        EXPECT_EQ(start.message, c.message);
        EXPECT_EQ(start.exitCode, c.answer == BenchStart::Kind::Ready ? 0 : 2);
    }
}

// A package the devices attached take that cannot be used (here: damaged,
// or not the one expected) is refused once, before any device is sent a
// report; no device is counted as failed.
TEST(BenchStart, APackageThatCannotBeUsedIsRefusedOnceBeforeAnyDevice)
{
    struct Case {
        const char* what;
        BenchKind kind;
        bool damaged;
        std::vector<std::string> expected;
    };
    // The second case writes an intact package and sets an expected digest. The refusal then names
    // the generic package, not the release-named one.
    const Case cases[] = {
        {"--parallel, a damaged package", BenchKind::SideBySide, true, {}},
        {"--parallel, not the one expected", BenchKind::SideBySide, false, {std::string(64, 'a')}},
        {"a watch, for the devices there at its start", BenchKind::Watch, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Device 0 (release 5512) takes the generic package and device 1 (release 0123) takes
        // KT7_Down0123.dat, so a refusal of either package concerns a device that is attached.
        Bench bench("devices=2;release=5512,0123;reattach=0");
        WriteBytesToFile(bench.folder.File("KT7_Down0123.dat"),
                         c.damaged ? std::vector<uint8_t>{'K', 'T', '7'} : BuildPackageFile(SamplePackageSpec()));
        BenchOptions options;
        options.expectedSha256 = c.expected;
        BenchRun run(c.kind, bench.harness.context, bench.places, bench.LockPath(), options);
        const BenchStart start = run.Start();
        EXPECT_EQ(start.kind, BenchStart::Kind::PackageRefused);
        EXPECT_EQ(start.exitCode, 1);
        EXPECT_THAT(start.message, HasSubstr(c.damaged ? "KT7_Down0123.dat" : "KT7_Down.dat"));
        EXPECT_TRUE(start.devices.empty()) << "no device is counted";
        // No device was sent a single report before the refusal.
        for (int device = 0; device < 2; ++device)
            EXPECT_EQ(bench.harness.Backend().ReportCount(device), 0u) << device;
    }
}

TEST(BenchSideBySide, EachDeviceIsTriedAgainOnlyWhenThatCanHelp)
{
    struct Case {
        const char* what;
        const char* simulate;
        int retries;
        bool stopping;                       // Ctrl-C came before the run
        std::vector<std::string> rows;       // every attempt, a device's together
        int exitCode;
        std::vector<std::string> messages;   // what the devices' rows were told, besides their failures
        std::map<std::string, std::string> leftAs = {};  // rows whose status line ends as their result
    };
    const std::string retryOf2 = "sim-0: " + FlashRetryText(2, 2);
    // With one retry, sim-0 fails with 4 and then succeeds as attempt 2, and its rows stay
    // together ahead of sim-1's. In the unplug case, two retries still give one row, because the
    // device never comes back: the display gets the retry text, then the not-back text for
    // kRetryWaitMs, and the row is left showing result 4.
    const Case cases[] = {
        {"a device that drops off once succeeds at its retry", "devices=2;drop=0@60", 1, false,
         {"sim-0 #1 4", "sim-0 #2 0", "sim-1 #1 0"}, 0, {retryOf2}},
        {"without --retry it stays failed", "devices=2;drop=0@60", 0, false, {"sim-0 #1 4", "sim-1 #1 0"}, 4, {}},
        {"a device gone for good is waited for, then ends as it failed", "devices=1;unplug=0@60", 2, false,
         {"sim-0 #1 4"}, 4, {"sim-0: " + FlashRetryText(2, 3), "sim-0: " + FlashNotBackText(kRetryWaitMs)},
         {{"sim-0", ResultText(4)}}},
        {"once the run is stopping no retry starts", "devices=1;drop=0@60", 1, true, {"sim-0 #1 4"}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench(std::string(c.simulate) + ";reattach=0");
        WriteBytesToFile(bench.folder.File("KT7_Down0123.dat"), {'K', 'T', '7'});  // damaged
        std::mutex doneMutex;
        std::vector<bool> done;
        BenchOptions options;
        options.retries = c.retries;
        // Returns the case's fixed flag, so a stopping run is stopping from its first check.
        options.stopping = [&] { return c.stopping; };
        // May be called from several workers at once, hence the mutex.
        options.deviceDone = [&](bool succeeded) {
            std::lock_guard lock(doneMutex);
            done.push_back(succeeded);
        };
        BenchRun run(BenchKind::SideBySide, bench.harness.context, bench.places, bench.LockPath(), options);
        const BenchStart start = run.Start();
        ASSERT_EQ(start.kind, BenchStart::Kind::Ready);
        RecordingDisplay display(LocationsOf(start.devices));
        const BenchEnd end = run.UpdateSideBySide(display);

        EXPECT_EQ(Rows(end.attempts), c.rows);
        EXPECT_EQ(end.exitCode, c.exitCode);
        for (const std::string& message : c.messages)
            EXPECT_THAT(display.messages, testing::Contains(message));
        // The part of the retry text before its full-width parenthesis is shared by every retry
        // message whatever its numbers. Counting it checks that no retry was shown beyond the ones
        // expected.
        const std::string retryMark = FlashRetryText(2, 2).substr(0, FlashRetryText(2, 2).find("（"));
        const auto retried = [&](const std::string& message) { return message.find(retryMark) != std::string::npos; };
        EXPECT_EQ(std::count_if(display.messages.begin(), display.messages.end(), retried),
                  std::count_if(c.messages.begin(), c.messages.end(), retried));
        // No row is left waiting; one whose device never got as far as its
        // run, or was not back, ends with its result.
        for (const auto& [location, status] : display.lastStatus)
            EXPECT_FALSE(status.starts_with(kWaitingForDevicesText)) << location << ": " << status;
        for (const auto& [location, status] : c.leftAs)
            EXPECT_EQ(display.lastStatus[location], status) << location;
        // Called once per device, not per attempt. In the drop case with a retry there are three
        // rows but two calls.
        EXPECT_EQ(done.size(), start.devices.size()) << "once a device, after its last attempt";
        // In every failing case here exactly one device fails, so a non-zero exit code means
        // exactly one false.
        EXPECT_EQ(std::count(done.begin(), done.end(), false), c.exitCode == 0 ? 0 : 1);
        EXPECT_EQ(display.finished, 1);
    }
}

// A row says what its attempt was shown, and the watch's line of a device
// done says its last attempt.
TEST(BenchSideBySide, TheRowsSayWhatEachAttemptGotAndWasShown)
{
    // One device that drops once, with one retry allowed, gives exactly two attempts.
    Bench bench("devices=1;reattach=0;drop=0@60");
    BenchOptions options;
    options.retries = 1;
    BenchRun run(BenchKind::SideBySide, bench.harness.context, bench.places, bench.LockPath(), options);
    ASSERT_EQ(run.Start().kind, BenchStart::Kind::Ready);
    RecordingDisplay display({"sim-0"});
    const BenchEnd end = run.UpdateSideBySide(display);
    ASSERT_EQ(end.attempts.size(), 2u);

    const DeviceRun& failed = end.attempts[0];
    EXPECT_EQ(failed.package, "KT7_Down.dat");
    EXPECT_FALSE(failed.message.empty());
    // The failed attempt keeps the message it was shown and a cause naming its location, and
    // ResultOf carries that message over unchanged.
    EXPECT_THAT(failed.cause, HasSubstr("sim-0"));
    EXPECT_EQ(ResultOf(failed).kind, DeviceResultKind::Failed);
    EXPECT_EQ(ResultOf(failed).message, failed.message);

    const DeviceRun& succeeded = end.attempts[1];
    EXPECT_EQ(succeeded.package, "KT7_Down.dat");
    EXPECT_GT(succeeded.elapsedMs, 0u);
    EXPECT_EQ(ResultOf(succeeded).kind, DeviceResultKind::Updated);
    // Only a later attempt gets the attempt suffix. The second attempt reads result, two spaces,
    // duration, then FlashAttemptText(2); the first attempt stops after its duration.
    EXPECT_EQ(DoneText(succeeded), ResultText(0) + "  " + DurationText(succeeded.elapsedMs) + FlashAttemptText(2));
    EXPECT_EQ(DoneText(failed), ResultText(4) + "  " + DurationText(failed.elapsedMs));
}

TEST(BenchWatch, UpdatesEachDeviceOnceAsItComesUntilStopped)
{
    struct Case {
        const char* what;
        const char* simulate;
        size_t stopAfter;  // devices done
        std::vector<std::string> ended;
        int exitCode;
    };
    // In the stall case sim-0 fails with 4 and stays plugged in. Because the watch keeps running
    // for a while after both devices end, a second attempt would show up as a third ended entry.
    const Case cases[] = {
        {"two devices, one after the other", "devices=2;arrive=0,3000", 2,
         {"sim-0 ok " + ResultText(0), "sim-1 ok " + ResultText(0)}, 0},
        {"a failed device still plugged in is not tried again", "devices=2;arrive=0,5000;stall=0@40", 2,
         {"sim-0 failed " + ResultText(4), "sim-1 ok " + ResultText(0)}, 4},
        {"no device comes", "devices=0", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench(std::string(c.simulate) + ";reattach=0");
        RecordingDisplay display;
        BenchOptions options;
        // Stopped a while after the devices expected are done, so that a
        // device started again would be seen.
        VirtualClock& clock = bench.harness.clock;
        // Zero means the target has not been reached yet. The first poll that sees enough ended
        // devices records the clock, and the run stops 10000 ms of virtual clock later. A reading
        // of 0 is simply recorded again at the next poll.
        uint64_t doneAt = 0;
        options.stopping = [&] {
            if (doneAt == 0 && display.EndedCount() >= c.stopAfter)
                doneAt = clock.NowMs();
            return doneAt != 0 && clock.NowMs() >= doneAt + 10000;
        };
        BenchRun run(BenchKind::Watch, bench.harness.context, bench.places, bench.LockPath(), options);
        ASSERT_EQ(run.Start().kind, BenchStart::Kind::Ready);
        const BenchEnd end = run.Watch(display);

        // On the virtual clock a later device may well end first.
        std::sort(display.ended.begin(), display.ended.end());
        ASSERT_EQ(display.ended.size(), c.ended.size());
        for (size_t i = 0; i < c.ended.size(); ++i)
            EXPECT_EQ(display.ended[i].rfind(c.ended[i], 0), 0u) << display.ended[i];
        EXPECT_EQ(end.attempts.size(), c.ended.size());
        EXPECT_EQ(end.exitCode, c.exitCode);
        // The package in use, said as it was loaded at the start, then the
        // watch's own line.
        ASSERT_GE(display.lines.size(), 2u);
        // The digest is computed here from the same file, so the line must name the file the watch
        // actually loaded.
        EXPECT_EQ(display.lines[0], PackageInUseText(bench.folder.File("KT7_Down.dat"), Sha256Hex(*Sha256OfFile(
                                                         bench.folder.File("KT7_Down.dat")))));
        EXPECT_EQ(display.lines[1], kFlashWatchingText);
        EXPECT_THAT(display.lines, testing::Not(testing::Contains(std::string(kFlashWatchStoppingNotice))))
            << "nothing was being written when it stopped";
        EXPECT_EQ(display.finished, 1);
    }
}

// More devices plugged in than a run opens: the watch updates the first 31;
// the others, never listed, are named when it ends, as not updated with
// what to do, and the exit code tells a script that not all were updated.
TEST(BenchWatch, DevicesBeyondTheMostARunOpensAreNamedWhenItEnds)
{
    // Thirty-three devices against a limit of 31. The run stops once 31 have ended, so the last
    // two are never started.
    Bench bench("devices=33;reattach=0");
    RecordingDisplay display;
    BenchOptions options;
    options.stopping = [&] { return display.EndedCount() >= 31; };
    BenchRun run(BenchKind::Watch, bench.harness.context, bench.places, bench.LockPath(), options);
    ASSERT_EQ(run.Start().kind, BenchStart::Kind::Ready);
    const BenchEnd end = run.Watch(display);

    EXPECT_EQ(display.EndedCount(), 31u);
    // The two devices never started are still in the attempts, which makes 33 rows for 31 ended.
    ASSERT_EQ(end.attempts.size(), 33u);
    for (const char* location : {"sim-31", "sim-32"}) {
        SCOPED_TRACE(location);
        const auto row = std::find_if(end.attempts.begin(), end.attempts.end(),
                                      [&](const DeviceRun& r) { return r.device.location == location; });
        ASSERT_NE(row, end.attempts.end());
        EXPECT_FALSE(row->started);
        EXPECT_EQ(row->message, NotStartedBeyondLimitText(31));
        // The line joins the location and the message with a full-width colon.
        EXPECT_THAT(display.lines, testing::Contains(std::string(location) + "：" + row->message));
    }
    EXPECT_EQ(end.exitCode, kExitUpdateFailed);
}

TEST(BenchStatus, EachDeviceItsLineAndAPackagesMessageOnce)
{
    // Device 0 is blank; devices 1 and 2 take a package that is damaged.
    Bench bench("devices=3;release=5512,0123,0123;reattach=0");
    // Devices 1 and 2 both take this damaged file.
    WriteBytesToFile(bench.folder.File("KT7_Down0123.dat"), {'K', 'T', '7'});
    BenchRun run(BenchKind::Status, bench.harness.context, bench.places, bench.LockPath());
    ASSERT_EQ(run.Start().kind, BenchStart::Kind::Ready);
    std::vector<std::string> shown;
    // Called once per row as it is read. A row's message is recorded before its line's first word,
    // the location.
    const StatusEnd end = run.ReadStatus([&](const StatusRow& row) {
        if (!row.message.empty())
            shown.push_back("message");
        shown.push_back(row.line.substr(0, row.line.find(' ')));
    });

    // Only sim-1 carries the package's message. sim-2 takes the same package but does not repeat
    // it.
    EXPECT_THAT(shown, ElementsAre("sim-0", "message", "sim-1", "sim-2")) << "each row as soon as it is read";
    ASSERT_EQ(end.rows.size(), 3u);
    // The blank device 0 ends with kExitNotThePackage, and its verdict carries the no-package
    // text.
    EXPECT_EQ(end.rows[0].status.exitCode, kExitNotThePackage);
    EXPECT_THAT(end.rows[0].verdict, HasSubstr("无升级文件"));
    EXPECT_EQ(end.rows[1].status.kind, DeviceStatus::Kind::PackageNotLoaded);
    EXPECT_EQ(end.rows[1].message, end.rows[1].status.message);
    EXPECT_EQ(end.rows[2].verdict, kStatusPackageNotLoadedText);
    EXPECT_THAT(end.rows[2].line, HasSubstr("KT7_Down0123.dat  " + end.rows[2].verdict));
    EXPECT_EQ(end.exitCode, kExitNotThePackage) << "the highest of the devices'";
    // Each row's line is also written to the diagnostics, prefixed with "kt7-flash status: ".
    EXPECT_THAT(bench.harness.diagnostics.Text(), HasSubstr("kt7-flash status: " + end.rows[2].line));
}

} // namespace
