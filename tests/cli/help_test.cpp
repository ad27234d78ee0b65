#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/options/Options.h"
#include "texts/DisplayWidth.h"

namespace {

using ::testing::HasSubstr;

// Every option the command line takes, as the help of its verb names it
// (with its value and help text on the line), with a command line that uses
// it; the test fails when the help leaves one out or names one the parser
// refuses.
struct Option {
    const char* shown;
    std::vector<std::string> args;
};

// The help of a verb ("" for kt7-flash's own), which must fit 79 columns.
std::string HelpOf(const std::string& verb)
{
    std::vector<std::string> args = {"--help"};
    if (!verb.empty())
        args.insert(args.begin(), verb);
    const CliRun help = RunCli(args, "devices=0", testing::TempDir() + "help-state");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.err, "");
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(DisplayWidth(line), 79) << line;
    return help.out;
}

TEST(FlashHelp, NamesEveryOptionAndWhereTheDocumentationIs)
{
    const std::string help = HelpOf("");
    for (const char* verb : {"list", "info", "update", "status", "records"})
        EXPECT_THAT(help, HasSubstr("\n  " + std::string(verb) + " ")) << "each verb with its help";

    const Option options[] = {
        {"--dir DIR", {"info", "--dir", "."}},
        {"--parallel", {"update", "--parallel", "--dir", "."}},
        {"--verify", {"update", "--verify", "--dir", "."}},
        {"--watch", {"update", "--watch"}},
        {"--device LOC", {"update", "--device", "x"}},
        {"--expect-sha256 HEX\n", {"status", "--expect-sha256", std::string(64, 'F')}},
        {"--retry N", {"update", "--watch", "--retry", "1"}},
        {"--bell", {"update", "--bell"}},
        {"--records FILE", {"records", "--records", "f"}},
        {"--no-records", {"update", "--no-records"}},
        {"--station NAME", {"update", "--station", "bench-1"}},
        {"--since DATE", {"records", "--since", "today"}},
        {"--csv", {"records", "--csv"}},
        {"--json", {"list", "--json"}},
        {"-v, --verbose", {"list", "-v"}},
        {"-h, --help", {"-h"}},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.shown);
        const std::string shown = option.shown;
        const std::string verb = option.args.front().starts_with("-") ? "" : option.args.front();
        EXPECT_THAT(HelpOf(verb), HasSubstr("  " + shown + (shown.ends_with("\n") ? "" : " ")));
        std::vector<std::string> storage = {"kt7-flash"};
        storage.insert(storage.end(), option.args.begin(), option.args.end());
        std::vector<char*> argv;
        for (std::string& arg : storage)
            argv.push_back(arg.data());
        std::string error;
        EXPECT_TRUE(ParseCliOptions(static_cast<int>(argv.size()), argv.data(), &error)) << error;
    }
#ifdef _WIN32
    EXPECT_THAT(help, HasSubstr("说明.txt"));
#else
    EXPECT_THAT(help, HasSubstr("/usr/share/doc/kt7-updater/README.md"));
#endif
}

} // namespace
