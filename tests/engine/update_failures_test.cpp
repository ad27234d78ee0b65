/*
 * Drives whole update runs into failures and checks how they end. A clean run first confirms the
 * report count that the fault indices rely on. Each fault case then sets a fault in the harness's
 * simulate string and runs the worker. It checks the message box, a single failure status, the
 * done and success flags, the last phase posted, the released package, a bounded run time and
 * exactly one logged error line. Bad packages must be refused by the loader and then, once forced
 * in with InstallPayload, by the run itself before any device command but the reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "texts/UserTexts.h"
#include "engine/UpdateRun.h"
#include "package/Package.h"
#include "texts/UserTexts.h"
#include "package/PackageWriter.h"
#include "support/EngineHarness.h"

namespace {

// Reports device 0 exchanges in a run of ThreeAreaSpec(): reset 1; area
// table 2-6; map erase 7-12 (command, page-read command, four answers); map
// write 13-141; voice erase 142-147, write 148-244; main erase 245-250, write
// 251-395; check-code erase 396-401, write 402-406; descriptor erase 407-412,
// write 413-417; end 418.
constexpr uint64_t kReportsOfAWholeRun = 418;

// A clean three-area run on one device must use exactly kReportsOfAWholeRun reports; the fault
// indices in the next test name reports by that table, so a protocol change shows here first.
TEST(UpdateFailures, ReportCountsOfAWholeRunMatchTheTable)
{
    EngineHarness harness("devices=1");
    ASSERT_TRUE(harness.Install(ThreeAreaSpec()));
    RunWorker(harness);
    ASSERT_TRUE(harness.Messages().empty());
    EXPECT_EQ(harness.Backend().ReportCount(0), kReportsOfAWholeRun);
}

// One fault scenario; a null message means the run ends with no message box, and an empty step
// means it fails before posting any phase.
struct DeviceFault {
    const char* shows;
    const char* simulate;
    const char* message;  // null: the failure shows no message box
    std::optional<UpdatePhase> step;  // the step it fails in; none: before the first
    const char* logged;                // the log's one line of the failure
};

// Collects each newline-terminated line starting with "ERROR: "; any text after the last newline
// is not looked at.
std::vector<std::string> ErrorLines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        if (log.compare(start, 7, "ERROR: ") == 0)
            lines.push_back(log.substr(start, end - start));
    return lines;
}

// Each phase of the run fails once, by unplugging or stalling the device at
// the report that belongs to it.
TEST(UpdateFailures, DeviceFaultsAtEveryPhaseEndWithTheirMessage)
{
    // In unplug=D@N and stall=D@N, N counts device D's reports from 0, so the fault hits report N
    // + 1 of the table. For example, unplug=0@6 takes report 7, the map erase command, and
    // stall=0@8 takes report 9, the first answer, so the log says the handshake read went
    // unanswered. Likewise stall=0@245 takes the main erase's page-read command. noreattach=D
    // keeps device D away after the reset. Losing the device in the area table shows no message
    // box, only the status and the log line.
    const DeviceFault cases[] = {
        {"no device at the start", "devices=0", kMsgCannotOpenDevice, std::nullopt,
         "ERROR: update: no device attached"},
        {"gone before anything", "unplug=0@0", kMsgCannotOpenDevice, std::nullopt,
         "ERROR: update: no device attached"},
        {"reset not taken", "stall=0@0", kMsgResetNotSent, UpdatePhase::Reset,
         "ERROR: reset on device 0 (sim-0): sending the reset command failed"},
        {"not back after the reset", "noreattach=0", kMsgDevicesNotBack, UpdatePhase::Waiting,
         "ERROR: wait for the devices to come back after the reset on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"one of two not back", "devices=2;noreattach=1", kMsgDevicesNotBack, UpdatePhase::Waiting,
         "ERROR: wait for the devices to come back after the reset on device 1 (sim-1): the device left the bus (1 device attached, 2 expected)"},
        {"area table cut off", "unplug=0@2", nullptr, UpdatePhase::AreaTable,
         "ERROR: area table on device 0 (sim-0): the device left the bus (unplugged?) at the table's data"},
        {"map erase command", "unplug=0@6", "区域1数据擦除失败，请检查USB连接！", UpdatePhase::AreaMap,
         "ERROR: erase of sectors 512-513 on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"map erase never answered", "stall=0@8", "区域1数据擦除失败，请检查USB连接！", UpdatePhase::AreaMap,
         "ERROR: erase of sectors 512-513 on device 0 (sim-0): no answer to the handshake read within 6000 ms"},
        {"map write command", "unplug=0@12", "区域1数据写入失败，请检查USB连接！", UpdatePhase::AreaMap,
         "ERROR: write of pages 8192-8223 on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"map write data stalls", "stall=0@60", "区域1数据写入失败，请检查USB连接！", UpdatePhase::AreaMap,
         "ERROR: write of pages 8192-8223 on device 0 (sim-0): sending the data for page 8203 failed"},
        {"voice erase", "unplug=0@141", "区域2数据擦除失败，请检查USB连接！", UpdatePhase::AreaVoice,
         "ERROR: erase of sectors 256-257 on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"voice write", "unplug=0@200", "区域2数据写入失败，请检查USB连接！", UpdatePhase::AreaVoice,
         "ERROR: write of pages 4096-4119 on device 0 (sim-0): the device left the bus (unplugged?) at the data for page 4109"},
        {"main erase", "stall=0@245", "区域3数据擦除失败，请检查USB连接！", UpdatePhase::AreaMain,
         "ERROR: erase of sectors 16-18 on device 0 (sim-0): sending the handshake read command failed"},
        {"main write", "unplug=0@300", "区域3数据写入失败，请检查USB连接！", UpdatePhase::AreaMain,
         "ERROR: write of pages 256-291 on device 0 (sim-0): the device left the bus (unplugged?) at the data for page 268"},
        {"check-code erase", "unplug=0@395", kMsgCheckCodeEraseFailed, UpdatePhase::CheckCode,
         "ERROR: erase of sector 10 on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"check-code write", "unplug=0@402", kMsgCheckCodeWriteFailed, UpdatePhase::CheckCode,
         "ERROR: write of page 160 on device 0 (sim-0): the device left the bus (unplugged?) at the data for page 160"},
        {"descriptor erase", "stall=0@406", kMsgDescriptorEraseFailed, UpdatePhase::Descriptor,
         "ERROR: erase of sector 8 on device 0 (sim-0): sending the erase command failed"},
        {"descriptor write", "unplug=0@412", kMsgDescriptorWriteFailed, UpdatePhase::Descriptor,
         "ERROR: write of page 128 on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"end command", "unplug=0@417", kMsgEndNotSent, UpdatePhase::End,
         "ERROR: end of the update on device 0 (sim-0): the device left the bus (0 devices attached, 1 expected)"},
        {"second device gone during the map write", "devices=2;unplug=1@60", "区域1数据写入失败，请检查USB连接！", UpdatePhase::AreaMap,
         "ERROR: write of pages 8192-8223 on device 1 (sim-1): the device left the bus (unplugged?) at the data for page 8203"},
        {"second device gone between two areas", "devices=2;unplug=1@141", "区域2数据擦除失败，请检查USB连接！", UpdatePhase::AreaVoice,
         "ERROR: erase of sectors 256-257 on device 1 (sim-1): the device left the bus (1 device attached, 2 expected)"},
        {"second device gone before the end", "devices=2;unplug=1@417", kMsgEndNotSent, UpdatePhase::End,
         "ERROR: end of the update on device 1 (sim-1): the device left the bus (1 device attached, 2 expected)"},
    };
    // Each case gets a fresh harness and package, so no fault carries over.
    for (const DeviceFault& c : cases) {
        SCOPED_TRACE(c.shows);
        EngineHarness harness(c.simulate);
        ASSERT_TRUE(harness.Install(ThreeAreaSpec()));
        // Start time on the harness's clock, for the bound on the run's length below.
        const uint64_t start = harness.clock.NowMs();
        RunWorker(harness);
        // A null message expects no message box at all.
        const std::vector<std::string> expected = c.message ? std::vector<std::string>{c.message}
                                                            : std::vector<std::string>{};
        EXPECT_EQ(harness.Messages(), expected);
        // The failure text, naming the device when the failure was on one.
        EXPECT_EQ(harness.page.LastStatus().rfind(kUpdateFailedText, 0), 0u);
        const std::vector<std::string> statuses = harness.page.StatusTexts();
        EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                                [](const std::string& s) { return s.rfind(kUpdateFailedText, 0) == 0; }),
                  1)
            << "said once";
        // The run ends marked done but not succeeded.
        EXPECT_FALSE(harness.job.progress.m_succeeded.load());
        EXPECT_EQ(harness.job.progress.m_bDone.load(), 1);
        // Percentages may stop early but never go back.
        EXPECT_TRUE(NeverDecreases(harness.page.Percents()));
        // A script that follows the steps learns where the run stopped.
        const std::vector<UpdatePhase> steps = harness.page.Phases();
        // The last posted phase names where the run stopped; a run failing before any phase posts
        // none.
        EXPECT_EQ(steps.empty() ? std::nullopt : std::optional(steps.back()), c.step);
        EXPECT_EQ(harness.job.package, nullptr) << "package released whatever the outcome";
        // Bounded waits: a stalled device costs seconds, not forever.
        EXPECT_LT(harness.clock.NowMs() - start, 60000u);
        // One line says what failed, on which device and where, and why.
        EXPECT_EQ(ErrorLines(harness.diagnostics.Text()), std::vector<std::string>{c.logged});
    }
}

// loadMessage is set when the loader's own check fails first with another message; otherwise the
// loader must give message too.
struct BadPackage {
    const char* shows;
    std::function<void(PackageSpec&)> edit;
    const char* message;
    const char* loadMessage = nullptr;  // the loader's own check, when it comes first
};

// A package the checks refuse is refused when it is loaded, with the same
// message; should it be installed all the same, the run refuses it again
// before any device command: the device is only reset.
TEST(UpdateFailures, BadPackagesAreRefusedBeforeAnyDeviceCommand)
{
    // Edits go to the spec's areas, to the header as written (editHeader) or to the built payload
    // bytes (editPayload). A header-only payload fails the loader with kMsgBadPackingInfo but the
    // run with kMsgPayloadTooSmall. The byte flipped at 0x1000 fails the main program's check. The
    // other cases cover check bytes, a missing or oversized main program, areas out of order or
    // overlapping, and data beyond the payload or the address window.
    const BadPackage cases[] = {
        {"payload of the header only", [](auto& s) { s.editPayload = [](auto& p) { p.resize(128); }; },
         kMsgPayloadTooSmall, kMsgBadPackingInfo},
        {"one payload byte flipped", [](auto& s) { s.editPayload = [](auto& p) { p[0x1000] ^= 0x01; }; },
         kMsgMainCheckFailed},
        {"empty voice area", [](auto& s) { s.voice->data.clear(); }, kMsgVoiceSizeBad},
        {"main check byte", [](auto& s) { s.editHeader = [](auto& h) { h.mainCheck ^= 0x40; }; },
         kMsgMainCheckFailed},
        {"voice check byte", [](auto& s) { s.editHeader = [](auto& h) { h.voiceCheck ^= 0x40; }; },
         kMsgVoiceCheckFailed},
        {"map check byte", [](auto& s) { s.editHeader = [](auto& h) { h.mapCheck ^= 0x40; }; }, kMsgMapCheckFailed},
        {"main program missing", [](auto& s) { s.editHeader = [](auto& h) { h.mainSize = 0xFFFFFFFF; }; },
         kMsgMainMissing},
        {"main size too large", [](auto& s) { s.editHeader = [](auto& h) { h.mainSize = 0x7F00001; }; },
         kMsgMainSizeBad},
        {"voice after map", [](auto& s) { s.editHeader = [](auto& h) { h.voiceAddress = 0x40300000; }; },
         kMsgAddressBad},
        {"main overlapping voice", [](auto& s) { s.voice->address = 0x40012000; }, kMsgAddressBad},
        {"voice ending past the window",
         [](auto& s) {
             // The map is removed and the voice area starts at 0x407FF000, so its data ends past
             // the window; the header's map address is moved as well.
             s.map.reset();
             s.voice->address = 0x407FF000;
             s.editHeader = [](auto& h) { h.mapAddress = 0x407FFF00; };
         },
         kMsgAddressBad},
        {"main data outside the payload", [](auto& s) { s.editHeader = [](auto& h) { h.mainOffset = 0xFFFFF000u; }; },
         kMsgAddressBad},
    };
    for (const BadPackage& c : cases) {
        SCOPED_TRACE(c.shows);
        EngineHarness harness("devices=1");
        PackageSpec contents = ThreeAreaSpec();
        // Each case edits a fresh three-area spec.
        c.edit(contents);
        std::string loadFailure;
        // The loader refuses the package and hands its message back through loadFailure.
        EXPECT_FALSE(harness.Install(contents, 1, &loadFailure));
        EXPECT_EQ(loadFailure, c.loadMessage ? c.loadMessage : c.message);
        // The payload is put in place all the same, so the run's own checks meet the bad package.
        harness.InstallPayload(BuildPackagePayload(contents));
        RunWorker(harness);
        // The run shows one message box with the package's message.
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.message});
        // The failure text, naming the device when the failure was on one.
        EXPECT_EQ(harness.page.LastStatus().rfind(kUpdateFailedText, 0), 0u);
        const std::vector<std::string> statuses = harness.page.StatusTexts();
        EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                                [](const std::string& s) { return s.rfind(kUpdateFailedText, 0) == 0; }),
                  1)
            << "said once";
        EXPECT_FALSE(harness.job.progress.m_succeeded.load());
        EXPECT_EQ(harness.job.progress.m_bDone.load(), 1);
        // The device saw no erase, no write and no area table: only the reset report reached it.
        const SimFirmware& fw = harness.Firmware(0);
        EXPECT_EQ(fw.EraseCount(), 0);
        EXPECT_EQ(fw.WriteCommandCount(), 0);
        EXPECT_FALSE(fw.HasAreaTable());
        EXPECT_EQ(harness.Backend().ReportCount(0), 1u) << "only the reset";
    }
}

}  // namespace
