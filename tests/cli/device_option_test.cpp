/*
 * Exercises the update command's --device option through the command-line runner. The fixture's
 * Update turns a list of locations into repeated --device arguments and runs against a simulated
 * device set with re-attach off and a trace of reports. Each test can then check the exit code,
 * both output streams and whether any report reached a device. Usage errors are checked
 * separately, without the fixture, and must exit 64.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "package/PackageWriter.h"
#include "support/PackageTestFiles.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class DeviceOption : public CliPackageFolder {
protected:
    std::string Trace() const { return m_dir.File("trace.txt"); }
    // Locations are appended in the order given, each as its own --device pair; for example,
    // {"sim-9", "sim-0"} gives update --dir D --device sim-9 --device sim-0.
    CliRun Update(const std::vector<std::string>& devices, const std::string& simulate)
    {
        std::vector<std::string> args = {"update", "--dir", m_dir.Path()};
        for (const std::string& device : devices) {
            args.push_back("--device");
            args.push_back(device);
        }
        return RunCli(args, simulate + ";reattach=0;trace=" + Trace(), StateHome());
    }
};

// A named device that is not there stops the run before any report; the
// message names what is missing and nothing else.
TEST_F(DeviceOption, MissingLocationExitsTwoWithoutTouchingADevice)
{
    struct Case {
        const char* what;
        std::vector<std::string> devices;
        std::string simulate;
        std::string named;
    };
    // With devices=1 only sim-0 is present, so the second row names sim-9 and sim-5 in
    // command-line order and leaves the present sim-0 out.
    const Case cases[] = {
        {"no such port", {"sim-0", "sim-7"}, "devices=2", "--device：sim-7 处没有设备；"},
        {"two missing, in the order given", {"sim-9", "sim-0", "sim-5"}, "devices=1", "--device：sim-9、sim-5 处没有设备；"},
        {"a device of another kind is not ours", {"sim-other-0"}, "devices=1;others=1", "--device：sim-other-0 处没有设备；"},
        {"unplugged", {"sim-1"}, "devices=2;unplug=1@0", "--device：sim-1 处没有设备；"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CliRun run = Update(c.devices, c.simulate);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr(c.named));
        EXPECT_THAT(run.err, Not(HasSubstr("无法找到设备"))) << "the named device is the problem, not the cable";
        EXPECT_EQ(run.out, "") << "not even the package summary";
        // An empty trace means no report was written to any device.
        EXPECT_EQ(ReadWholeFile(Trace()), "") << "a report went on the wire";
    }
}

// Only the chosen device's reports are on the wire, through its reset and
// re-attach under a new path; the other device is left alone.
TEST_F(DeviceOption, OnlyTheChosenDeviceIsUpdated)
{
    CliRun run = Update({"sim-1"}, "devices=3");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string trace = ReadWholeFile(Trace());
    // Trace lines begin "W <index> " for each report written, so devices 0 and 2 must have none.
    EXPECT_THAT(trace, HasSubstr("W 1 "));
    EXPECT_THAT(trace, Not(HasSubstr("W 0 ")));
    EXPECT_THAT(trace, Not(HasSubstr("W 2 ")));
    EXPECT_THAT(run.out, testing::EndsWith("\n\nsim-1  版本号 5512  升级成功\n"));
}

TEST(DeviceOptionUsage, IsAnOptionOfUpdateAndNeedsALocation)
{
    PackageTempDir state;
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"list", "--device", "sim-0"}, "--device 只用于 update 和 status"},
        {{"update", "--device"}, "--device 需要一个值：设备位置"},
        {{"update", "--device="}, "--device 需要一个值：设备位置"},
    };
    for (const Case& c : cases) {
        CliRun run = RunCli(c.args, "devices=1", state.Path());
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_THAT(run.err, HasSubstr(c.error));
    }
}

} // namespace
