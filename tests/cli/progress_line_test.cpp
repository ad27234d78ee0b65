/*
 * Tests the terminal text helpers: how wide a text shows, how it is clipped to a number of columns
 * (with or without "…" and a kept tail), how a progress line lays out its bar, percent, area and
 * status, where the terminal's width comes from, and how TerminalPage redraws. Most tests are
 * tables of cases, each named with SCOPED_TRACE and checked against an expected width or string.
 * The layout tests require a line of at most columns-1 columns, no newline, exactly one percent,
 * and a bar whose width depends on the terminal alone. The page test writes to a temporary file
 * and splits what it reads back at each "\r\033[K".
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ScopedColumns.h"
#include "texts/UserTexts.h"
#include "cli/terminal/ProgressLine.h"
#include "cli/terminal/TerminalPage.h"
#include "cli/terminal/TerminalWidth.h"
#include "texts/DisplayWidth.h"
#include "support/TestEnvironment.h"

namespace {

using ::testing::HasSubstr;

// Joins times copies of text; zero or a negative count gives an empty string. It builds a
// 200-character Chinese status, 600 bytes long.
std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Lets a layout test check for exactly one '%': a status's own "45%" must not show beside the
// line's percent.
int CountOf(const std::string& text, char c)
{
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

TEST(DisplayWidth, WideCharactersTakeTwoColumns)
{
    struct Case {
        const char* what;
        std::string text;
        int width;
    };
    // Wide characters take two columns, e.g. "全国版数据：45%完成" is 6 wide characters (12), "45%" (3)
    // and 完成 (4), 19 in all; a stray byte counts one column, and the two bytes of a cut character
    // count two.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "Device:2,Area:1 ", 16},
        {"Chinese", "升级成功", 8},
        {"full-width punctuation", "：，！", 6},
        {"mixed", "全国版数据：45%完成", 19},
        {"ellipsis is narrow", "…", 1},
        {"combining accent adds nothing", "e\xCC\x81", 1},
        {"broken byte counts as one mark", "\xFF" "a", 2},
        {"character cut short", "\xE5\x8D", 2},
        {"four-byte wide character", "\xF0\xA0\x80\x80", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DisplayWidth(c.text), c.width);
    }
}

TEST(ClipToWidth, CutsBetweenCharactersWithinTheColumns)
{
    struct Case {
        std::string text;
        int columns;
        std::string clipped;
    };
    // A clip never splits a character: "升级成功" in 7 columns keeps "升级成" (6), since the fourth would
    // need 8; in 1 column nothing fits.
    const Case cases[] = {
        {"升级成功", 8, "升级成功"}, {"升级成功", 7, "升级成"}, {"升级成功", 1, ""},
        {"ab升级", 3, "ab"},         {"abc", 0, ""},          {"abc", 10, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.columns));
        EXPECT_EQ(ClipToWidth(c.text, c.columns), c.clipped);
    }
}

// A text cut to fit says so with "…"; a kept tail (a device's name) stays whole.
TEST(ClipMarked, MarksWhatWasCutAndKeepsTheTail)
{
    struct Case {
        std::string text;
        std::string tail;
        int columns;
        std::string clipped;
    };
    // "…" takes one column. The tail "（设备 sim-1）" is 14 columns, so in 22 the head gets 22-14-1=7
    // and keeps "升级失" (6), 21 in all; in 10 the tail cannot fit and is dropped, leaving "升级失败…"
    // (9).
    const Case cases[] = {
        {"升级成功", "", 8, "升级成功"},
        {"升级成功", "", 7, "升级成…"},
        {"abcdef", "", 4, "abc…"},
        {"abc", "", 0, ""},
        {"升级失败，请重新连接（设备 sim-1）", "（设备 sim-1）", 22, "升级失…（设备 sim-1）"},
        {"升级失败（设备 sim-1）", "（设备 sim-1）", 30, "升级失败（设备 sim-1）"},
        {"升级失败，请重新连接（设备 sim-1）", "（设备 sim-1）", 10, "升级失败…"},  // no room for the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.columns));
        EXPECT_EQ(ClipKeepingTail(c.text, c.tail, c.columns), c.clipped);
        EXPECT_LE(DisplayWidth(ClipKeepingTail(c.text, c.tail, c.columns)), c.columns);
    }
}

// The owner's failure line keeps the device's name when the terminal is
// too narrow for the whole sentence.
TEST(LayoutProgressLine, AFailureKeepsTheDevicesName)
{
    // 40 columns allow 39; the cut falls in the sentence, not the name.
    const std::string line = LayoutProgressLine(40, 37, "", FailedOnDeviceText("sim-1"));
    EXPECT_THAT(line, testing::EndsWith("…（设备 sim-1）")) << line;
    EXPECT_LE(DisplayWidth(line), 39);
}

TEST(StatusWithoutPercent, DropsOnlyThePercentPart)
{
    // Only the "NN%完成，" part goes; a status with no percent, such as an erase, stays as it is.
    EXPECT_EQ(StatusWithoutPercent("全国版数据：45%完成，预估剩余3分12秒..."), "全国版数据：预估剩余3分12秒...");
    EXPECT_EQ(StatusWithoutPercent("全国版数据：100%完成，预估剩余0秒..."), "全国版数据：预估剩余0秒...");
    EXPECT_EQ(StatusWithoutPercent("全国版数据：正在擦除，预估剩余1分..."), "全国版数据：正在擦除，预估剩余1分...");
}

TEST(LayoutProgressLine, FitsEveryWidthWithOnePercent)
{
    const std::string writing = "全国版数据：45%完成，预估剩余3分12秒...";
    const std::string longText(300, 'x');
    struct Texts {
        const char* what;
        std::string area;
        std::string status;
    };
    const Texts texts[] = {
        {"writing", "Device:2,Area:1 ", writing},
        {"erasing", "Device:2,Area:3 ", "全国版数据：正在擦除，预估剩余12分59秒..."},
        {"waiting", "", kWaitingForDevicesText},
        {"done", "Device:2,Area:3 ", "升级成功，可以断开连接，耗时1分2秒345毫秒"},
        {"long ASCII", "Device:64,Area:3 ", longText},
        {"long Chinese", "", Repeat("升", 200)},
    };
    // The widths sit around the edges at 5, 40 and 80; below 5 columns the percent need not fit,
    // so only the width and the lack of a newline are checked.
    for (int columns : {1, 4, 5, 6, 10, 20, 39, 40, 41, 60, 79, 80, 81, 120, 200}) {
        for (const Texts& t : texts) {
            SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(columns));
            const std::string line = LayoutProgressLine(columns, 45, t.area, t.status);
            EXPECT_LE(DisplayWidth(line), std::max(columns - 1, 0));
            EXPECT_EQ(line.find('\n'), std::string::npos);
            if (columns >= 5) {
                EXPECT_EQ(CountOf(line, '%'), 1) << line;
                EXPECT_THAT(line, HasSubstr(" 45%"));
            }
        }
    }
}

TEST(LayoutProgressLine, KeepsTheEstimateAt80AndShowsABarWhenThereIsRoom)
{
    struct Case {
        int columns;
        std::string expected;
    };
    // The expected strings show a bar of 30 cells with 13 filled at 200 columns and 11 cells with
    // 4 filled at 80, 45% rounded down; at 40 there is no bar and the percent takes four columns.
    const Case cases[] = {
        {200, "[#############-----------------]  45% Device:2,Area:1 全国版数据：预估剩余3分12秒..."},
        {80, "[####-------]  45% Device:2,Area:1 全国版数据：预估剩余3分12秒..."},
        {40, " 45% Device:2,Area:1 全国版数据：预估…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(LayoutProgressLine(c.columns, 45, "Device:2,Area:1 ", "全国版数据：45%完成，预估剩余3分12秒..."),
                  c.expected);
    }
    // The percent stays four columns wide even at 0, padded with spaces.
    EXPECT_EQ(LayoutProgressLine(40, 0, "", kWaitingForDevicesText), "  0% 等待设备重新连接…");
    EXPECT_EQ(LayoutProgressLine(80, 100, "", ""), "[###########] 100%") << "no space left dangling";
}

// The bar's width comes from the terminal's alone: texts that grow and
// shrink as the run goes (an estimate in minutes, then in seconds, the end's
// text) must not make it jump.
TEST(LayoutProgressLine, TheBarKeepsOneWidthWhateverTheText)
{
    const std::string area = "Device:2,Area:3 ";
    const std::string statuses[] = {
        kWaitingForDevicesText,
        "全国版数据：正在擦除，预估剩余12分59秒...",
        "全国版数据：45%完成，预估剩余12分34秒...",
        "全国版数据：99%完成，预估剩余1秒...",
        "升级成功，可以断开连接，耗时1分2秒345毫秒",
        std::string(300, 'x'),
    };
    for (int columns : {80, 100, 120, 200}) {
        SCOPED_TRACE(columns);
        // Holds where the first status's bar ends at this width; every later status must end its
        // bar at the same byte.
        std::optional<size_t> barEnd;
        for (const std::string& status : statuses) {
            const std::string line = LayoutProgressLine(columns, 45, area, status);
            ASSERT_EQ(line.front(), '[') << line;
            const size_t end = line.find(']');
            if (!barEnd)
                barEnd = end;
            EXPECT_EQ(end, *barEnd) << line;
            EXPECT_LE(DisplayWidth(line), columns - 1);
        }
    }
}

TEST(TerminalColumns, FallsBackToColumnsThenTo80)
{
    struct Case {
        const char* columns;
        int expected;
    };
    const Case cases[] = {{nullptr, 80}, {"120", 120}, {"40", 40}, {"", 80}, {"0", 80}, {"-5", 80}, {"12x", 80}};
    // A temporary file is no terminal, so the width must come from COLUMNS; unset, empty, zero,
    // negative or non-numeric values all give 80.
    std::FILE* notATerminal = std::tmpfile();
    ASSERT_NE(notATerminal, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns ? c.columns : "unset");
        ScopedColumns columns(c.columns);
        EXPECT_EQ(TerminalColumns(fileno(notATerminal)), c.expected);
    }
    std::fclose(notATerminal);
}

TEST(TerminalPage, EveryRedrawFitsTheTerminal)
{
    ScopedColumns columns("40");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        TerminalPage page(out, true);
        // Builds a ProgressEvent from its four parts and hands it to the page, as a running update
        // would.
        auto report = [&](ProgressEvent::Change change, int percent, const std::string& area, const std::string& status) {
            ProgressEvent event;
            event.change = change;
            event.percent = percent;
            event.areaText = area;
            event.statusText = status;
            page.OnProgress(event);
        };
        report(ProgressEvent::Change::Status, 0, "", kWaitingForDevicesText);
        report(ProgressEvent::Change::Area, 0, "Device:2,Area:1 ", kWaitingForDevicesText);
        // The percent climbs 0, 7, … 98, each step sent as a Percent change and then a Status
        // change, so the page redraws many times at 40 columns.
        for (int percent = 0; percent <= 100; percent += 7) {
            const std::string status = "全国版数据：" + std::to_string(percent) + "%完成，预估剩余12分34秒...";
            report(ProgressEvent::Change::Percent, percent, "Device:2,Area:1 ", status);
            report(ProgressEvent::Change::Status, percent, "Device:2,Area:1 ", status);
        }
        page.PrintLine("区域1数据写入失败，请检查USB连接！");
        page.Finish();
    }
    // The page was destroyed at the end of the block above, so what it wrote is read back from the
    // start of the file.
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(out);

    EXPECT_THAT(text, HasSubstr("等待设备重新连接…"));
    // A printed line first clears the progress line and ends with its own newline.
    EXPECT_THAT(text, HasSubstr("\r\033[K区域1数据写入失败，请检查USB连接！\n"));
    size_t draws = 0;
    // Each redraw starts with the four bytes "\r\033[K"; the text after them, up to the next \r or
    // \n, is one drawn line and must fit 39 columns.
    for (size_t at = text.find("\r\033[K"); at != std::string::npos; at = text.find("\r\033[K", at + 1)) {
        size_t end = text.find_first_of("\r\n", at + 4);
        const std::string line = text.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
        EXPECT_LE(DisplayWidth(line), 39) << line;
        ++draws;
    }
    // Fifteen percent steps with two reports each should give well over ten redraws.
    EXPECT_GT(draws, 10u);
}

} // namespace
