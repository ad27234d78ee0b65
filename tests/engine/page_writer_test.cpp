/*
 * Tests the progress arithmetic and the paged write to devices. ProgressPercent turns a
 * ProgressState's count and total into a percentage that starts at its base.
 * WritePagesWithProgress sends pages to each counted device in turn through a DeviceSet, posting
 * percentages and status texts to a page and advancing the shared ProgressState. Simulated
 * firmware lets each test read the flash back, and a backend that takes only part of each report
 * checks how short and empty transfers end. ShownRemainMs is checked for the time-left estimate
 * under different paces and a wrapped tick counter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "texts/UserTexts.h"
#include "engine/PageWriter.h"
#include "engine/ProgressState.h"
#include "hid/DeviceIdentity.h"
#include "hid/Protocol.h"
#include "support/EngineHarness.h"

namespace {

// The cases fit base + (100 - base) * count / total in integer arithmetic: base 10 with count 1 of
// 3 gives 10 + 90 / 3 = 40, and a zero total gives 100 with no division.
TEST(ProgressPercent, FollowsTheCountAndNeverDividesByZero)
{
    // One ProgressState serves every case; each case sets all three fields the percentage reads.
    ProgressState progress;
    struct Case {
        const char* shows;
        uint8_t base;
        uint32_t count, total;
        int expected;
    };
    const Case cases[] = {
        {"nothing to count is done", 30, 0, 0, 100},
        {"start of programming", 10, 0, 50, 10},
        {"truncates", 10, 1, 3, 40},
        {"count at the total", 10, 50, 50, 100},
        {"largest total", 10, 4031488, 4031488, 100},
    };
    for (const Case& c : cases) {
        progress.m_basePercent = c.base;
        progress.m_progressCount = c.count;
        progress.m_progressTotal = c.total;
        EXPECT_EQ(ProgressPercent(progress), c.expected) << c.shows;
    }
}

// The device count is set to match the simulated devices because the writer serves that many and
// fails when fewer are attached.
class PageWriterTest : public ::testing::Test {
protected:
    explicit PageWriterTest(const char* simulate = "devices=1") : harness(simulate) { harness.devices.m_deviceCount = 1; }
    EngineHarness harness;
};

// Page 160 lies at 0x40000000 + 160 * 256 = 0x4000A000. The count already equals the total, so the
// single post shows 100% and the remaining time drops to zero.
TEST_F(PageWriterTest, OnePageAtTheEndShowsOneHundredPercentAndNoTimeLeft)
{
    harness.job.progress.m_basePercent = 10;
    harness.job.progress.m_progressTotal = harness.job.progress.m_progressCount = 40;
    harness.job.progress.m_nRemainMs = 300;
    const std::vector<uint8_t> block = PatternBytes(256, 1);
    EXPECT_TRUE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, block.data(), 160, 1));
    EXPECT_EQ(harness.page.Percents(), std::vector<int>{100});
    EXPECT_EQ(harness.page.StatusTexts(), std::vector<std::string>{"全国版数据：100%完成，预估剩余0秒..."});
    EXPECT_EQ(harness.job.progress.m_nRemainMs, 0u);
    EXPECT_EQ(FlashBytes(harness.Firmware(0), 0x4000A000u, 256), block);
}

// Writes 256 pages from page 256, at 0x40010000. A percentage is posted per kilobyte from the
// count before that kilobyte, so the 64 posts run from 20 up to 20 + 80 * 63 / 64 = 98. A status
// text comes every 16 KiB, four in all, its estimate 512 ms lower each time.
TEST_F(PageWriterTest, StepsEveryKilobyteAndEstimatesEverySixteen)
{
    harness.job.progress.m_basePercent = 20;
    harness.job.progress.m_progressTotal = 64;  // 64 KiB to one device
    harness.job.progress.m_nRemainMs = 62000;
    const std::vector<uint8_t> data = PatternBytes(64 * 1024, 2);
    EXPECT_TRUE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, data.data(), 256, 256));

    const std::vector<int> percents = harness.page.Percents();
    ASSERT_EQ(percents.size(), 64u);
    EXPECT_EQ(percents[0], 20);
    EXPECT_EQ(percents[1], 21);   // 20 + 80 * 1 / 64
    EXPECT_EQ(percents[63], 98);  // trails the data by one step
    EXPECT_EQ(harness.job.progress.m_progressCount, 64u);
    const std::vector<std::string> expected = {
        "全国版数据：20%完成，预估剩余1分1秒...",  // 62000 - 512
        "全国版数据：40%完成，预估剩余1分...",     // 60976
        "全国版数据：60%完成，预估剩余1分...",     // 60464
        "全国版数据：80%完成，预估剩余59秒...",    // 59952
    };
    EXPECT_EQ(harness.page.StatusTexts(), expected);
    EXPECT_EQ(FlashBytes(harness.Firmware(0), 0x40010000u, data.size()), data);
}

// With zero pages the write command still reaches the device, but the call fails and posts no
// percentage.
TEST_F(PageWriterTest, ZeroPagesSendsTheCommandAndFails)
{
    const uint8_t none = 0;
    EXPECT_FALSE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, &none, 300, 0));
    EXPECT_EQ(harness.Firmware(0).WriteCommandCount(), 1);
    EXPECT_TRUE(harness.page.Percents().empty());
}

// The same writer on two simulated devices, both counted.
class TwoDevicePageWriterTest : public PageWriterTest {
protected:
    TwoDevicePageWriterTest() : PageWriterTest("devices=2") { harness.devices.m_deviceCount = 2; }
};

// The total counts kilobytes over both devices, so the second device's posts continue from 4 of 8
// rather than restarting. The sixth post shows 10 + 90 * 5 / 8 = 66.
TEST_F(TwoDevicePageWriterTest, CountKeepsRisingThroughTheSecondDevice)
{
    harness.job.progress.m_basePercent = 10;
    harness.job.progress.m_progressTotal = 8;  // 4 KiB to each of two devices
    const std::vector<uint8_t> data = PatternBytes(4096, 3);
    EXPECT_TRUE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, data.data(), 256, 16));
    EXPECT_EQ(harness.page.Percents(), (std::vector<int>{10, 21, 32, 43, 55, 66, 77, 88}));
    EXPECT_EQ(harness.page.StatusTexts().size(), 2u) << "one status step per device run";
    for (int device = 0; device < 2; ++device)
        EXPECT_EQ(FlashBytes(harness.Firmware(device), 0x40010000u, 4096), data);
}

// With no device the call fails before posting anything.
TEST(PageWriter, NoDeviceFailsWithoutPosting)
{
    EngineHarness harness("devices=0");
    const std::vector<uint8_t> data(256, 1);
    EXPECT_FALSE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, data.data(), 160, 1));
    EXPECT_TRUE(harness.page.Percents().empty());
    EXPECT_TRUE(harness.page.StatusTexts().empty());
}

// One device is simulated but two are counted: the call fails before device 0 gets any write
// command.
TEST(PageWriter, FewerDevicesThanCountedFailsInsteadOfServingSome)
{
    EngineHarness harness("devices=1");
    harness.devices.m_deviceCount = 2;
    const std::vector<uint8_t> data(256, 1);
    EXPECT_FALSE(WritePagesWithProgress(harness.devices, harness.job.progress, harness.page, data.data(), 160, 1));
    EXPECT_EQ(harness.Firmware(0).WriteCommandCount(), 0);
}

// A device that accepts only part of each report: the writer goes on from
// where the device stopped, never reads past the caller's pages, and a report
// that carried nothing at all ends the write instead of looping forever.
class PartialWriteBackend final : public HidBackend {
public:
    // m_accepted is the byte count each data report returns as written.
    explicit PartialWriteBackend(int accepted) : m_accepted(accepted) {}
    // Lists one device with the protocol's vendor and product IDs, so a DeviceSet finds it.
    std::vector<HidDeviceInfo> Enumerate() override
    {
        return {HidDeviceInfo{"partial", kDeviceVendorId, kDeviceProductId, 0x5512, "partial", ""}};
    }
    // Any path opens a handle that records into this backend.
    std::unique_ptr<HidDeviceHandle> Open(const std::string&) override { return std::make_unique<Handle>(*this); }
    std::vector<uint8_t> received;  // data payload bytes the device took
    // Reports written so far, the command included.
    int reports = 0;

private:
    class Handle final : public HidDeviceHandle {
    public:
        explicit Handle(PartialWriteBackend& owner) : m_owner(owner) {}
        // The first report, the command, is taken whole. Each later one returns m_accepted,
        // counting the report ID at report[0], so report[1] up to report[taken - 1] are recorded
        // as payload. Past 10000 reports it returns -1, so a writer that never stops still ends.
        int Write(const uint8_t* report, size_t, uint32_t) override
        {
            if (++m_owner.reports == 1)
                return static_cast<int>(kReportSize);  // the command
            if (m_owner.reports > 10000)
                return -1;  // a runaway loop ends here
            const int taken = m_owner.m_accepted;
            if (taken > 1)
                m_owner.received.insert(m_owner.received.end(), report + 1, report + taken);
            return taken;
        }
        // Every read fails.
        int Read(uint8_t*, size_t, uint32_t) override { return -1; }

    private:
        PartialWriteBackend& m_owner;
    };
    int m_accepted;
};

// Taking 33 bytes moves 32 payload bytes per report, so the 512 bytes need 16 data reports and
// must arrive complete and in order. Taking only the report ID moves nothing, and the write must
// fail. In both cases fewer than 100 reports show the writer stopped.
TEST(PageWriter, PartialAndEmptyTransfers)
{
    struct Case {
        const char* shows;
        int accepted;  // bytes the device takes per data report, report ID included
        bool done;
    };
    const Case cases[] = {
        {"half a payload per report", 33, true},
        {"only the report ID: nothing moves, the write fails", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        PartialWriteBackend backend(c.accepted);
        VirtualClock clock;
        CapturingDiagnostics diagnostics;
        DeviceSet devices(backend, clock, diagnostics);
        ProgressState progress;
        RecordingPage page;
        // Exactly two pages, so that a read past them is caught by the sanitizers.
        auto data = std::make_unique<uint8_t[]>(512);
        const std::vector<uint8_t> pattern = PatternBytes(512, 4);
        std::memcpy(data.get(), pattern.data(), 512);
        // Two pages at page 400; only whether the result holds a value is checked.
        EXPECT_EQ(WritePagesWithProgress(devices, progress, page, data.get(), 400, 2).HasValue(), c.done);
        if (c.done) {
            EXPECT_EQ(backend.received, pattern);
        }
        EXPECT_LT(backend.reports, 100);
    }
}

}  // namespace

namespace {

// The status line's estimate: the design's until programming begins with a
// planned link estimate; then the link time left, scaled by how the run has
// kept pace with the link so far, the measured pace weighing more as more
// link time has gone (kLinkPriorMs).
TEST(ShownRemainMs, FollowsTheLinkCorrectedByTheMeasuredPace)
{
    // stepsLeft becomes link time left at 16 ms a step: 500 steps leave 8000 ms.
    struct Case {
        const char* shows;
        bool started;
        uint64_t planMs;     // the link time planned
        uint32_t stepsLeft;  // 16 ms of link each
        uint32_t elapsedMs;
        uint32_t expected;
    };
    // The expected values scale the link time left by (2000 + elapsed) / (2000 + link time used).
    // Twice as slow half-way: 8000 ms used and 16000 elapsed give 8000 * 18000 / 10000. Twice as
    // fast early: 1600 used, 800 elapsed and 14400 left give 14400 * 2800 / 3600.
    const Case cases[] = {
        {"before programming: the design's", false, 10000, 500, 0, 7777},
        {"no plan: the design's", true, 0, 500, 0, 7777},
        {"at the start: the link's own", true, 16000, 1000, 0, 16000},
        {"on the link's pace: the link's", true, 16000, 500, 8000, 8000},
        {"twice as slow, half-way", true, 16000, 500, 16000, 8000 * 18000 / 10000},
        {"twice as fast, early: the pace counts little yet", true, 16000, 900, 800, 14400 * 2800 / 3600},
        {"nothing left", true, 16000, 0, 30000, 0},
        {"the tick counter wrapped", true, 16000, 500, 8000, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ProgressState progress;
        // 7777 is the design's estimate, which shows while programming has not started or no link
        // time was planned.
        progress.m_nRemainMs = 7777;
        progress.m_progressTotal = 1000;
        // The count is the total less stepsLeft, so the steps left set the link time remaining.
        progress.m_progressCount = 1000 - c.stepsLeft;
        progress.m_programStarted = c.started;
        progress.m_linkPlanMs = c.planMs;
        // The wrapped case starts 4096 ticks before the 32-bit counter wraps, so start + 8000
        // wraps too. The expected 8000, as in the on-pace case, means the wrap leaves the elapsed
        // time unchanged.
        const bool wraps = std::string(c.shows).find("wrapped") != std::string::npos;
        progress.m_programStartTick = wraps ? 0xFFFFF000u : 1000;
        EXPECT_EQ(ShownRemainMs(progress, progress.m_programStartTick + c.elapsedMs), c.expected);
    }
}

} // namespace
