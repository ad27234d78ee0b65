/*
 * Tests how areas are programmed and laid out on simulated devices. Program runs ProgramAreas over
 * a harness's devices, package, progress state and page, after which the tests read the progress
 * fields and the texts and percents the page received. The layout test builds bare package headers
 * and checks the sectors and pages LayoutOf gives the main and map areas.
 */
#include <gtest/gtest.h>

#include "engine/AreaProgramming.h"
#include "engine/ProgressState.h"
#include "package/AreaLayout.h"
#include "support/EngineHarness.h"

namespace {

RunStatus Program(EngineHarness& harness)
{
    // The harness must already see a device, or the programming result would say nothing about the
    // areas.
    EXPECT_TRUE(harness.devices.IsDevicePresent());
    uint32_t lengths[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t sums[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    return ProgramAreas(harness.devices, harness.Package(), harness.job.progress, harness.page, lengths, sums);
}

TEST(AreaProgramming, EstimateStartsFromTheLinkAndNeverRisesAtAnErase)
{
    // 40 KiB of main program on three devices at USB speed: 120 steps of 16
    // reports (1920 ms), ten sectors erased on each (3 x (6 + 340) ms), and
    // the two blocks and the end (240 + 30 + 3 ms): 3231 ms in all.
    EngineHarness harness("devices=3;timing=usb");
    PackageSpec contents = MainOnlySpec();
    contents.main->data = PatternBytes(0xA000, 5);
    ASSERT_TRUE(harness.Install(contents));
    ASSERT_TRUE(Program(harness));
    const std::vector<std::string> status = harness.page.StatusTexts();
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status[0], "全国版数据：正在擦除，预估剩余3秒...");
    EXPECT_EQ(status[1], "全国版数据：30%完成，预估剩余2秒...");
    // Starting at the largest value lets the first status event pass, so each later estimate is
    // compared only with the one before it.
    uint32_t last = UINT32_MAX;
    for (const ProgressReport& event : harness.page.Events()) {
        if (event.change != ProgressReport::Change::Status)
            continue;
        EXPECT_LE(event.remainMs, last) << event.statusText;
        last = event.remainMs;
    }
    EXPECT_EQ(harness.job.progress.m_progressTotal, 120u);
    EXPECT_EQ(harness.job.progress.m_progressCount, 120u);
    EXPECT_EQ(harness.job.progress.m_basePercent, 30);
    EXPECT_EQ(harness.page.AreaTexts(), std::vector<std::string>{"Device:3,Area:3 "});
}

TEST(AreaProgramming, BaseAndTotalDependOnTheAreasPresent)
{
    struct Case {
        const char* shows;
        bool voice, map;
        uint8_t base;
    };
    const Case cases[] = {
        {"main and voice", true, false, 20},
        {"main and map", false, true, 20},
        {"all three", true, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EngineHarness harness("devices=2");
        PackageSpec contents = ThreeAreaSpec();
        if (!c.voice)
            contents.voice.reset();
        if (!c.map)
            contents.map.reset();
        ASSERT_TRUE(harness.Install(contents));
        // Integer division below drops any part of a KiB, so a total is always a whole number of
        // 1024-byte steps counted twice.
        const uint32_t dataBytes = harness.Package().length - 128;
        ASSERT_TRUE(Program(harness));
        EXPECT_EQ(harness.job.progress.m_basePercent, c.base);
        // The map image is 256 bytes longer than the map it carries.
        EXPECT_EQ(harness.job.progress.m_progressTotal, (dataBytes + (c.map ? 256 : 0)) / 1024 * 2);
        EXPECT_EQ(harness.page.Percents().front(), c.base);
    }
}

TEST(AreaLayout, SectorsCoverEveryByteTheAreaTouches)
{
    struct Case {
        const char* shows;
        uint32_t address, size;
        uint32_t firstSector, sectors, firstPage, pages;
    };
    // Addresses count from 0x40000000 in 0x1000-byte sectors and 0x100-byte pages: mid-sector
    // 0x40010800 gives sector 16 and page 264, and its 0x2000 bytes end at 0x12800, touching
    // sectors 16, 17 and 18.
    const Case cases[] = {
        {"aligned, whole sectors", 0x40010000, 0x2000, 16, 2, 256, 32},
        {"aligned, partial last sector", 0x40010000, 0x1100, 16, 2, 256, 17},
        {"partial last page is written", 0x40010000, 0x1130, 16, 2, 256, 18},
        {"shorter than a page: one page", 0x40010000, 0x30, 16, 1, 256, 1},
        {"partial page at the window end", 0x407FE000, 0x1FF1, 2046, 2, 32736, 32},
        {"starting mid-sector", 0x40010800, 0x2000, 16, 3, 264, 32},
        {"ending at the window end", 0x407FE000, 0x2000, 2046, 2, 32736, 32},
    };
    // Only the main area is sized here, so LayoutOf's main result is checked on its own.
    for (const Case& c : cases) {
        PackageHeader h;
        h.mainAddress = c.address;
        h.mainSize = c.size;
        h.voiceSize = h.mapSize = 0xFFFFFFFF;
        const AreaLayout main = LayoutOf(h).main;
        EXPECT_EQ(main.firstSector, c.firstSector) << c.shows;
        EXPECT_EQ(main.sectorCount, c.sectors) << c.shows;
        EXPECT_EQ(main.firstPage, c.firstPage) << c.shows;
        EXPECT_EQ(main.pageCount, c.pages) << c.shows;
    }
    PackageHeader h;
    h.mainSize = h.voiceSize = 0xFFFFFFFF;
    h.mapAddress = 0x40200000;
    h.mapSize = 0x1F00;
    const AreaLayout map = LayoutOf(h).map;
    // Map pages count the 256 extra bytes: 0x1F00 + 0x100 is 0x2000, exactly 32 pages.
    EXPECT_EQ(map.sectorCount, 2u) << "0x1F00 + 256 bytes fill two sectors";
    EXPECT_EQ(map.pageCount, 32u);

    // The random block and the map data, the last page completed.
    h.mapSize = 0x1F01;
    // 0x1F01 + 0x100 is 0x2001, one byte past 32 pages, so a 33rd page is written.
    EXPECT_EQ(LayoutOf(h).map.pageCount, 33u);
    h.mapSize = 0;
    // An empty map still takes one page for the 256 extra bytes.
    EXPECT_EQ(LayoutOf(h).map.pageCount, 1u);
}

}  // namespace
