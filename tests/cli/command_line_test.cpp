#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/options/Options.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::optional<CliOptions> Parse(std::vector<std::string> args, std::string* error)
{
    args.insert(args.begin(), "kt7-flash");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// The spellings scripts use: --name VALUE and --name=VALUE, repeated
// options each taken once, -v on either side of the verb, the package
// argument among the options.
TEST(CommandLine, TakesEverySpelling)
{
    const std::string sha(64, 'A');
    std::string error;
    const std::optional<CliOptions> update =
        Parse({"-v", "update", "--device=sim-1", "/media/u/KT7_Down.dat", "--device", "sim-0", "--device", "sim-1", "--retry=3",
               "--watch", "--expect-sha256", sha, "--expect-sha256=" + sha, "--station", "bench 1"},
              &error);
    ASSERT_TRUE(update) << error;
    EXPECT_EQ(update->verb, "update");
    EXPECT_TRUE(update->verbose);
    EXPECT_EQ(update->file, "/media/u/KT7_Down.dat") << "a path, also on Windows";
    EXPECT_EQ(update->devices, (std::vector<std::string>{"sim-1", "sim-0"}));
    EXPECT_EQ(update->expectedSha256, std::vector<std::string>{std::string(64, 'a')});
    EXPECT_EQ(update->retry, 3);
    EXPECT_TRUE(update->parallel) << "--watch updates as --parallel does";
    EXPECT_EQ(update->station, "bench 1");

    const std::optional<CliOptions> records = Parse({"records", "--since=today", "--csv", "-v"}, &error);
    ASSERT_TRUE(records) << error;
    EXPECT_EQ(records->since, "today");
    EXPECT_TRUE(records->csv);
    EXPECT_TRUE(records->verbose);

    // Options before the verb, as the command line has always taken them;
    // a value that names a verb stays the option's.
    const std::optional<CliOptions> before =
        Parse({"--parallel", "--station", "update", "--device=sim-0", "update", "/media/u/KT7_Down.dat"}, &error);
    ASSERT_TRUE(before) << error;
    EXPECT_EQ(before->verb, "update");
    EXPECT_TRUE(before->parallel);
    EXPECT_EQ(before->station, "update");
    EXPECT_EQ(before->devices, std::vector<std::string>{"sim-0"});
    EXPECT_EQ(before->file, "/media/u/KT7_Down.dat");
}

// A bad command line is one line naming the problem and the help to read,
// exit code 64, and nothing on standard output.
TEST(CommandLine, RefusalsAreOneLinePointingAtTheHelp)
{
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{}, "kt7-flash：没有给出动词（list、info、update、status 或 records）；参见 'kt7-flash --help'\n"},
        {{"flash"}, "kt7-flash：未知的动词 flash；参见 'kt7-flash --help'\n"},
        {{"list", "--paralel"}, "kt7-flash：未知的选项 --paralel；参见 'kt7-flash list --help'\n"},
        {{"info", "--parallel"}, "kt7-flash：--parallel 只用于 update；参见 'kt7-flash info --help'\n"},
        {{"list", "--records=f"}, "kt7-flash：--records 只用于 update 和 records；参见 'kt7-flash list --help'\n"},
        {{"update", "--station"}, "kt7-flash：--station 需要一个值：名称；参见 'kt7-flash update --help'\n"},
        {{"update", "--retry", "x"},
         "kt7-flash：--retry 的值应为 0 到 9 的次数，不能是 'x'；参见 'kt7-flash update --help'\n"},
        {{"records", "file"}, "kt7-flash：多余的参数 file；参见 'kt7-flash records --help'\n"},
        {{"update", "--watch", "--json"}, "kt7-flash：--watch 不能与 --json 一起使用；参见 'kt7-flash update --help'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const CliRun run = RunCli(c.args, "devices=1", testing::TempDir() + "command-line-state");
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.err, c.says);
        EXPECT_EQ(run.out, "");
    }
}

// A verb's help names its own options, not those of the other verbs.
TEST(CommandLine, EachVerbsHelpShowsItsOwnOptions)
{
    const CliRun list = RunCli({"list", "--help"}, "devices=0", testing::TempDir() + "command-line-state");
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_THAT(list.out, HasSubstr("用法：kt7-flash list [选项]\n"));
    EXPECT_THAT(list.out, HasSubstr("  --json "));
    EXPECT_THAT(list.out, Not(HasSubstr("--parallel")));
    EXPECT_THAT(list.out, Not(HasSubstr("FILE|DIR")));
    const CliRun update = RunCli({"update", "-h"}, "devices=0", testing::TempDir() + "command-line-state");
    EXPECT_THAT(update.out, HasSubstr("用法：kt7-flash update [选项] [FILE|DIR]\n"));
    EXPECT_THAT(update.out, Not(HasSubstr("--csv")));
}

} // namespace
