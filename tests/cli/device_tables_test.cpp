#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal/DeviceTables.h"
#include "support/EngineHarness.h"
#include "texts/DisplayWidth.h"
#include "wizard/AttachedDevices.h"
#include "wizard/BenchRun.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::vector<std::string> Lines(const std::string& table)
{
    std::vector<std::string> lines;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Serial numbers as long as a device may give (32 bytes): wider than the
// column keeps on a terminal.
constexpr char kLongSerials[] = "serial=KT7A-2026-12-BENCH-0000000000001,KT7A-2026-12-BENCH-0000000000002";
constexpr char kLongSerialStart[] = "KT7A-20";

std::string ListAt(const std::string& simulate, int columns)
{
    EngineHarness harness(simulate);
    return ListTable(ListDevices(harness.context.hid).devices, columns);
}

std::string StatusAt(const std::string& simulate, int columns)
{
    EngineHarness harness(simulate);
    PackageTempDir folder;
    WriteBytesToFile(folder.File("KT7_Down.dat"), BuildPackageFile(SamplePackageSpec()));
    BenchRun run(BenchKind::Status, harness.context, PackagePlaces{"", folder.Path(), ""}, "");
    EXPECT_EQ(run.Start().kind, BenchStart::Kind::Ready);
    return StatusTable(run.ReadStatus().rows, columns);
}

// list and status on an 80-column terminal: their Chinese headings, every
// line narrower than the terminal (a line that wraps breaks the columns),
// what is cut marked with "…", and what a device holds (or why it was not
// read) whole. Written to a file nothing is cut.
TEST(DeviceTables, FitAnEightyColumnTerminal)
{
    struct Case {
        const char* shows;
        std::string (*table)(const std::string&, int);
        std::string simulate;
        const char* heading;
        std::vector<std::vector<std::string>> whole;  // a row's cells that are not cut
    };
    const Case cases[] = {
        {"list", ListAt, std::string("devices=2;release=5512,0100;") + kLongSerials,
         "序号  位置   序列号", {{"KT7_Down.dat", "sim/1/kt7-00"}, {"KT7_Down0100.dat", "0xE1-0xE6", "sim/1/kt7-01"}}},
        {"status", StatusAt, std::string("devices=2;reattach=0;stall=1@1;") + kLongSerials, "位置   序列号",
         {{"无升级文件：校验码块已擦除，描述块已擦除"}, {"无法读取：设备没有应答；检查USB连接后重试"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::vector<std::string> lines = Lines(c.table(c.simulate, 80));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_THAT(lines[0], StartsWith(c.heading));
        EXPECT_THAT(lines[0], HasSubstr("版本号  升级文件"));
        for (const std::string& line : lines)
            EXPECT_LT(DisplayWidth(line), 80) << line;
        for (size_t row = 1; row < lines.size(); ++row) {
            EXPECT_THAT(lines[row], HasSubstr("sim-" + std::to_string(row - 1) + "  "));
            EXPECT_THAT(lines[row], HasSubstr(kLongSerialStart));
            EXPECT_THAT(lines[row], Not(HasSubstr(std::string("BENCH-000000000000") + std::to_string(row))));
            // The serial's cell is cut and marked (no character classes: gtest's Windows regex lacks them).
            const size_t serial = lines[row].find(kLongSerialStart);
            const std::string cell = lines[row].substr(serial, lines[row].find(' ', serial) - serial);
            EXPECT_TRUE(cell.ends_with("…")) << cell;
            for (const std::string& cell : c.whole[row - 1])
                EXPECT_THAT(lines[row], HasSubstr(cell));
        }
        const std::string file = c.table(c.simulate, 0);
        EXPECT_THAT(file, Not(HasSubstr("…")));
        EXPECT_THAT(file, HasSubstr("KT7A-2026-12-BENCH-0000000000002"));
    }
}

} // namespace
