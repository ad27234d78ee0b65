/*
 * Tests the --expect-sha256 option, which lets a run go ahead only with a package whose SHA-256
 * was given. The fixture writes a generic and a device-specific package with different main-area
 * contents and keeps each file's hex digest. Run adds --dir, runs the command-line program with
 * re-attach off and a report trace, and returns its output with the trace. Table-driven cases
 * cover update, its parallel and watch forms, status, info, and malformed or misplaced values,
 * which must exit 64 with nothing on standard output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CliRun.h"
#include "platform/Sha256.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Upper(std::string text)
{
    // Each byte goes through unsigned char before std::toupper, since passing it a negative char
    // value is undefined; digits come back unchanged.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes just past each match, so matches are counted without overlap: "aaaa"
    // holds "aa" twice.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Whether the trace holds any report written to device `device` (-1: to any).
bool AnythingSentTo(const std::string& trace, int device)
{
    const std::string prefix = device < 0 ? "W " : "W " + std::to_string(device) + " ";
    // The prefix must open the trace or follow a newline, so only a line's start counts; its
    // trailing space keeps device 1 from matching "W 12 ".
    return trace.starts_with(prefix) || trace.find("\n" + prefix) != std::string::npos;
}

// The generic package as KT7_Down.dat and a device-specific one, with other
// contents, as KT7_Down0123.dat, with their SHA-256s.
class ExpectedPackage : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> generic = BuildPackageFile(SamplePackageSpec());
        PackageSpec specialSpec = SamplePackageSpec();
        // Only the main area is replaced, which is enough to give the second file different bytes
        // and so a different SHA-256.
        specialSpec.main = PackageArea{PatternBytes(0x1000, 9), 0x40010000u, "M909"};
        const std::vector<uint8_t> special = BuildPackageFile(specialSpec);
        WriteBytesToFile(m_dir.File("KT7_Down.dat"), generic);
        WriteBytesToFile(m_dir.File("KT7_Down0123.dat"), special);
        m_generic = Sha256Hex(Sha256Of(generic.data(), generic.size()));
        m_special = Sha256Hex(Sha256Of(special.data(), special.size()));
    }

    struct Ran {
        CliRun run;
        std::string trace;
    };
    Ran Run(const std::string& simulate, std::vector<std::string> args)
    {
        // args is taken by value, so --dir and the folder are added to a copy, after the caller's
        // arguments.
        args.insert(args.end(), {"--dir", m_dir.Path()});
        const std::string trace = m_state.File("trace.txt");
        Ran ran{RunCli(args, simulate + ";reattach=0;trace=" + trace, m_state.Path() + "state"), {}};
        ran.trace = ReadWholeFile(trace);
        return ran;
    }

    PackageTempDir m_dir;
    PackageTempDir m_state;
    std::string m_generic;
    std::string m_special;
};

// An expected package is used as without the option; any other is refused
// with exit code 1 before its device is sent a single report.
TEST_F(ExpectedPackage, OnlyAPackageWhoseSha256IsGivenIsUsed)
{
    struct Case {
        const char* shows;
        const char* simulate;
        std::vector<std::string> args;
        int exitCode;
        std::vector<int> untouched;  // devices sent nothing
        const char* refused = "KT7_Down.dat";  // the file the message names
    };
    const std::string& g = m_generic;
    const std::string& s = m_special;
    // Rows that must be refused list every device that must stay untouched and the file the
    // message must blame, KT7_Down.dat unless another is given.
    const Case cases[] = {
        {"update with the package's own SHA-256", "devices=1", {"update", "--expect-sha256", g}, 0, {}},
        {"upper-case hex names the same", "devices=1", {"update", "--expect-sha256=" + Upper(g)}, 0, {}},
        {"update with another SHA-256", "devices=2", {"update", "--expect-sha256", s}, 1, {0, 1}},
        {"several, one of them the package's", "devices=1",
         {"update", "--expect-sha256", s, "--expect-sha256", g}, 0, {}},
        {"parallel, both kinds' packages given", "devices=2;release=5512,0123",
         {"update", "--parallel", "--expect-sha256", g, "--expect-sha256", s}, 0, {}},
        // Refused once, before any device is touched.
        {"parallel, one kind's package not given", "devices=2;release=5512,0123",
         {"update", "--parallel", "--expect-sha256", g}, 1, {0, 1}, "KT7_Down0123.dat"},
        {"parallel, another SHA-256", "devices=3", {"update", "--parallel", "--expect-sha256", s}, 1, {0, 1, 2}},
        {"watch, another SHA-256", "devices=2", {"update", "--watch", "--expect-sha256", s}, 1, {0, 1}},
        {"status with another SHA-256", "devices=1", {"status", "--expect-sha256", s}, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const Ran ran = Run(c.simulate, c.args);
        EXPECT_EQ(ran.run.exitCode, c.exitCode) << ran.run.err;
        for (int device : c.untouched)
            EXPECT_FALSE(AnythingSentTo(ran.trace, device)) << "device " << device;
        // A run with no untouched devices must have written some report and must not mention the
        // option on standard error.
        if (c.untouched.empty()) {
            EXPECT_TRUE(AnythingSentTo(ran.trace, -1));
            EXPECT_THAT(ran.run.err, Not(HasSubstr("--expect-sha256")));
            continue;
        }
        // The message names the file refused, its SHA-256, those expected,
        // and what to do, once however many devices take it; no device is
        // counted as failed.
        const bool generic = std::string(c.refused) == "KT7_Down.dat";
        const std::string file = m_dir.File(c.refused);
        // One refusal is expected however many devices would take the file, as with three in the
        // parallel row.
        EXPECT_EQ(Occurrences(ran.run.err, "不是指定的升级文件"), 1) << ran.run.err;
        EXPECT_THAT(ran.run.out + ran.run.err, Not(HasSubstr("升级失败")));
        EXPECT_THAT(ran.run.err, HasSubstr(file + " 不是指定的升级文件"));
        EXPECT_THAT(ran.run.err, HasSubstr("它的 SHA-256：  " + (generic ? g : s)));
        EXPECT_THAT(ran.run.err, HasSubstr("指定的 SHA-256：" + (generic ? s : g)));
        EXPECT_THAT(ran.run.err, HasSubstr("重新获取升级文件"));
    }
}

TEST_F(ExpectedPackage, InfoShowsTheSha256AndSaysWhetherItIsExpected)
{
    // info shows the summary with the digest whatever the option; a mismatch only adds the
    // refusal, drops the ready text and exits 1, and in JSON sha256_expected is false on a
    // mismatch and null when no digest was given.
    Ran ran = Run("devices=0", {"info"});
    EXPECT_EQ(ran.run.exitCode, 0) << ran.run.err;
    EXPECT_THAT(ran.run.out, HasSubstr("SHA-256：" + m_generic + "\n"));

    ran = Run("devices=0", {"info", "--expect-sha256", m_special});
    EXPECT_EQ(ran.run.exitCode, 1);
    EXPECT_THAT(ran.run.out, HasSubstr("SHA-256：" + m_generic + "\n")) << "the summary is still shown";
    EXPECT_THAT(ran.run.out, Not(HasSubstr(kInfoReadyText)));
    EXPECT_THAT(ran.run.err, HasSubstr("不是指定的升级文件"));

    ran = Run("devices=0", {"info", "--json", "--expect-sha256", m_special});
    EXPECT_EQ(ran.run.exitCode, 1);
    EXPECT_THAT(ran.run.out, HasSubstr("\"sha256\":\"" + m_generic + "\",\"sha256_expected\":false}"));
    ran = Run("devices=0", {"info", "--json"});
    EXPECT_EQ(ran.run.exitCode, 0);
    EXPECT_THAT(ran.run.out, HasSubstr("\"sha256_expected\":null}"));
}

TEST(ExpectSha256Usage, AnythingButOneSha256PerOptionIsABadCommandLine)
{
    // Cases are cut from 64 a's: dropping one gives 63 digits, adding one gives 65, swapping the
    // last for g gives a non-hex digit, and "0x" before 62 digits keeps 64 characters but adds a
    // prefix.
    const std::string good(64, 'a');
    struct Case {
        const char* shows;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"no value", {"update", "--expect-sha256"}, "64 位十六进制数字"},
        {"63 digits", {"update", "--expect-sha256", good.substr(1)}, "64 位十六进制数字"},
        {"65 digits", {"update", "--expect-sha256", good + "a"}, "64 位十六进制数字"},
        {"not hex", {"update", "--expect-sha256=" + good.substr(1) + "g"}, "64 位十六进制数字"},
        {"a prefix", {"status", "--expect-sha256", "0x" + good.substr(2)}, "64 位十六进制数字"},
        {"with list", {"list", "--expect-sha256", good}, "只用于 info、update 和 status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const CliRun run = RunCli(c.args, "devices=1", testing::TempDir() + "expect-usage-state");
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
