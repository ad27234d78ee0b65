/*
 * Checks the simulation-config parser through its public entry point. Parse runs ParseSimConfig on
 * a text and returns the filled config, and the tests compare its fields and its ReleaseOf and
 * SerialOf lookups with expected values. The parameterised suite feeds in texts the parser must
 * refuse, and checks two things for each: the error contains the offending key, and a config
 * filled in beforehand keeps its sentinel device count. Each refused case's test name is built
 * from its description.
 */
#include <gtest/gtest.h>

#include "sim/SimConfig.h"

namespace {

// A refused text records a non-fatal failure showing the text and the parser's error, but the
// config is still returned, so the caller's own checks run and report as well.
SimConfig Parse(const std::string& text)
{
    SimConfig config;
    std::string error;
    EXPECT_TRUE(ParseSimConfig(text, &config, &error)) << text << ": " << error;
    return config;
}

TEST(SimConfig, EmptyTextGivesDefaults)
{
    // Items are split on semicolons, and empty or blank items are skipped. A text of only
    // separators therefore yields the defaults: one device, a single release of 0x5512, no others,
    // version B, instant timing, 1500 ms reattach and every list empty.
    SimConfig config = Parse(";; ;");
    EXPECT_EQ(config.devices, 1);
    EXPECT_EQ(config.releases, std::vector<uint16_t>{0x5512});
    EXPECT_EQ(config.others, 0);
    EXPECT_EQ(config.versionText, "B");
    EXPECT_EQ(config.timing, SimTiming::Instant);
    EXPECT_EQ(config.reattachMs, 1500u);
    EXPECT_TRUE(config.flashDir.empty());
    EXPECT_TRUE(config.traceFile.empty());
    EXPECT_TRUE(config.unplug.empty());
    EXPECT_TRUE(config.stall.empty());
    EXPECT_TRUE(config.noReattach.empty());
    EXPECT_TRUE(config.arriveMs.empty());
}

TEST(SimConfig, EveryKeyIsRead)
{
    // Spaces around an item or a list entry are ignored (" devices=3 ", "0, 2500"), and hex
    // releases may use either case. A key given twice, as unplug is here, adds to its list rather
    // than replacing it.
    SimConfig config = Parse(
        " devices=3 ; release=0100,abcd; others=2;version=A107;timing=usb;reattach=250;"
        "flash=/tmp/f;trace=/tmp/t.txt;unplug=0@10,1@20;unplug=2@0;stall=1@5;noreattach=0,2;"
        "badpage=1@3,2@32767;corrupt=0@160,2@768;arrive=0, 2500;drop=1@40;serial=KT7A0001, ,KT7A0003;throw=2@99;"
        "inbuf=32;pause=250@20;hidfail=no cfgmgr32");
    EXPECT_EQ(config.devices, 3);
    EXPECT_EQ(config.releases, (std::vector<uint16_t>{0x0100, 0xABCD}));
    EXPECT_EQ(config.others, 2);
    EXPECT_EQ(config.versionText, "A107");
    EXPECT_EQ(config.timing, SimTiming::Usb);
    EXPECT_EQ(config.reattachMs, 250u);
    EXPECT_EQ(config.flashDir, "/tmp/f");
    EXPECT_EQ(config.traceFile, "/tmp/t.txt");
    // The two unplug items give three entries in text order: 0@10 and 1@20 from the first item,
    // 2@0 from the second, so a count of zero reports is allowed.
    ASSERT_EQ(config.unplug.size(), 3u);
    EXPECT_EQ(config.unplug[0].device, 0);
    EXPECT_EQ(config.unplug[0].afterReports, 10u);
    EXPECT_EQ(config.unplug[1].device, 1);
    EXPECT_EQ(config.unplug[1].afterReports, 20u);
    EXPECT_EQ(config.unplug[2].device, 2);
    EXPECT_EQ(config.unplug[2].afterReports, 0u);
    ASSERT_EQ(config.stall.size(), 1u);
    EXPECT_EQ(config.stall[0].device, 1);
    EXPECT_EQ(config.stall[0].afterReports, 5u);
    EXPECT_EQ(config.noReattach, (std::vector<int>{0, 2}));
    ASSERT_EQ(config.drop.size(), 1u);
    EXPECT_EQ(config.drop[0].device, 1);
    EXPECT_EQ(config.drop[0].afterReports, 40u);
    ASSERT_EQ(config.throws.size(), 1u);
    EXPECT_EQ(config.throws[0].device, 2);
    EXPECT_EQ(config.throws[0].afterReports, 99u);
    EXPECT_EQ(config.SerialOf(0), "KT7A0001");
    // The blank middle serial entry still holds its position, so device 2 gets the third serial
    // and device 1 reads back as empty.
    EXPECT_EQ(config.SerialOf(1), "") << "an empty one is none";
    EXPECT_EQ(config.SerialOf(2), "KT7A0003");
    ASSERT_EQ(config.badPages.size(), 2u);
    EXPECT_EQ(config.badPages[0].device, 1);
    EXPECT_EQ(config.badPages[0].page, 3u);
    EXPECT_EQ(config.badPages[1].device, 2);
    // Page 32767 is accepted here while 32768 is refused below, so 32767 is the highest page a bad
    // or corrupt entry may name.
    EXPECT_EQ(config.badPages[1].page, 32767u);
    ASSERT_EQ(config.corruptPages.size(), 2u);
    EXPECT_EQ(config.corruptPages[0].device, 0);
    EXPECT_EQ(config.corruptPages[0].page, 160u);
    EXPECT_EQ(config.corruptPages[1].device, 2);
    EXPECT_EQ(config.corruptPages[1].page, 768u);
    EXPECT_EQ(config.hidFailure, "no cfgmgr32");
    EXPECT_EQ(config.inputBuffer, 32u);
    // pause=250@20 splits at the @ into a time of 250 ms and the report number 20 it comes before.
    EXPECT_EQ(config.pauseMs, 250u);
    EXPECT_EQ(config.pauseBeforeReport, 20u);
    EXPECT_EQ(Parse("timing=instant").timing, SimTiming::Instant);
}

TEST(SimConfig, ShortReleaseListRepeatsItsLastValue)
{
    // With four devices and two releases, device 0 gets 0x0100 and devices 1 to 3 all get the
    // list's last value, 0x0000.
    SimConfig config = Parse("devices=4;release=0100,0000");
    EXPECT_EQ(config.ReleaseOf(0), 0x0100);
    EXPECT_EQ(config.ReleaseOf(1), 0x0000);
    EXPECT_EQ(config.ReleaseOf(2), 0x0000);
    EXPECT_EQ(config.ReleaseOf(3), 0x0000);
    // A 0x prefix is accepted, and fewer than four digits are read as a number, so "1" becomes
    // 0x0001; five digits are refused below.
    EXPECT_EQ(Parse("release=0x0100").releases, std::vector<uint16_t>{0x0100});
    EXPECT_EQ(Parse("release=1").releases, std::vector<uint16_t>{0x0001});
}

TEST(SimConfig, DeviceCountBounds)
{
    // Zero devices is allowed, and 64 is the largest count for both devices and others; 65 is
    // among the refused texts.
    EXPECT_EQ(Parse("devices=0").devices, 0);
    EXPECT_EQ(Parse("devices=64").devices, 64);
    EXPECT_EQ(Parse("others=64").others, 64);
}

// One text that ParseSimConfig must refuse; `what` also becomes the test's name.
struct BadCase {
    const char* what;
    const char* text;
    const char* key;  // the error must name it
};

class SimConfigRejects : public testing::TestWithParam<BadCase> {};

TEST_P(SimConfigRejects, NamesTheKeyAndChangesNothing)
{
    SimConfig config;
    config.devices = 7;  // a sentinel: a refused text must not touch the result
    std::string error;
    // In "devices=2;colour=red" the valid devices item comes first, so the sentinel check also
    // shows that a refused text applies none of its items, not only those after the bad one.
    EXPECT_FALSE(ParseSimConfig(GetParam().text, &config, &error));
    EXPECT_NE(error.find(GetParam().key), std::string::npos) << error;
    EXPECT_EQ(config.devices, 7);
}

// Device numbers run from 0 and are checked against the device count, which is one by default.
// That is why "stall=1@5" and "badpage=1@3" are refused without any devices item.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimConfigRejects,
    testing::Values(BadCase{"unknown key", "devices=2;colour=red", "colour"},
                    BadCase{"item without =", "devices", "devices"},
                    BadCase{"one device too many", "devices=65", "devices"},
                    BadCase{"negative count", "devices=-1", "devices"},
                    BadCase{"count not a number", "devices=two", "devices"},
                    BadCase{"empty count", "devices=", "devices"},
                    BadCase{"huge count", "devices=99999999999999999999999", "devices"},
                    BadCase{"too many others", "others=65", "others"},
                    BadCase{"release not hex", "release=55G2", "release"},
                    BadCase{"release of five digits", "release=12345", "release"},
                    BadCase{"empty release in list", "release=0100,", "release"},
                    BadCase{"version over 64 bytes", "version=B12345678901234567890123456789012345678901234567890123456789012345", "version"},
                    BadCase{"unknown timing", "timing=fast", "timing"},
                    BadCase{"reattach not a number", "reattach=1.5s", "reattach"},
                    BadCase{"empty flash directory", "flash=", "flash"},
                    BadCase{"empty trace file", "trace=", "trace"},
                    BadCase{"unplug without @", "unplug=0", "unplug"},
                    BadCase{"unplug with no count", "unplug=0@", "unplug"},
                    BadCase{"unplug of a missing device", "devices=2;unplug=2@5", "unplug"},
                    BadCase{"stall of a missing device", "stall=1@5", "stall"},
                    BadCase{"drop of a missing device", "devices=2;drop=2@5", "drop"},
                    BadCase{"throw of a missing device", "devices=2;throw=2@5", "throw"},
                    BadCase{"serial of a missing device", "devices=1;serial=A,B", "serial"},
                    BadCase{"serial over 32 bytes", "serial=123456789012345678901234567890123", "serial"},
                    BadCase{"stall badly formed", "stall=a@b", "stall"},
                    BadCase{"noreattach of a missing device", "devices=1;noreattach=0,1", "noreattach"},
                    BadCase{"noreattach not a number", "noreattach=x", "noreattach"},
                    BadCase{"badpage past the flash", "badpage=0@32768", "badpage"},
                    BadCase{"badpage without a page", "badpage=0", "badpage"},
                    BadCase{"badpage of a missing device", "badpage=1@3", "badpage"},
                    BadCase{"corrupt past the flash", "corrupt=0@32768", "corrupt"},
                    BadCase{"corrupt without a page", "corrupt=0", "corrupt"},
                    BadCase{"corrupt of a missing device", "devices=2;corrupt=2@256", "corrupt"},
                    BadCase{"arrival of a missing device", "devices=2;arrive=0,10,20", "arrive"},
                    BadCase{"arrival not a number", "arrive=soon", "arrive"},
                    BadCase{"arrival past a day", "arrive=86400001", "arrive"},
                    BadCase{"empty arrival in list", "devices=2;arrive=10,", "arrive"},
                    BadCase{"HID failure without a reason", "hidfail=", "hidfail"},
                    BadCase{"input buffer of none", "inbuf=0", "inbuf"},
                    BadCase{"input buffer too large", "inbuf=1025", "inbuf"},
                    BadCase{"pause without a report", "pause=100", "pause"},
                    BadCase{"pause of no time", "pause=0@20", "pause"},
                    BadCase{"pause before report 0", "pause=100@0", "pause"},
                    BadCase{"pause over a minute", "pause=60001@1", "pause"}),
    [](const testing::TestParamInfo<BadCase>& info) {
        // gtest allows only letters, digits and underscores in parameter names, so every other
        // character becomes an underscore: "unknown key" gives "unknown_key". The unsigned char
        // cast keeps isalnum defined for bytes above 127.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

}  // namespace
