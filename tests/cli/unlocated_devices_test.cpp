#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Devices with no USB port location (as under Wine), whose paths change when
// they reset: they are known across the reset by their serial numbers, and
// named by them.
class UnlocatedDevices : public CliPackageFolder {
protected:
    CliRun Update(const std::string& simulate, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"update", "--dir", m_dir.Path()};
        args.insert(args.end(), more.begin(), more.end());
        return RunCli(args, "reattach=0;devices=2;noport=0,1;serial=KT7A0001,KT7A0002;" + simulate, StateHome());
    }
    std::string Log() const
    {
        return ReadWholeFile((std::filesystem::path(StateHome()) / "kt7-updater" / "kt7-updater.log").string());
    }
};

TEST_F(UnlocatedDevices, AreUpdatedAndNamedByTheirSerialNumbers)
{
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, std::vector<std::string>{"--parallel"}}) {
        SCOPED_TRACE(more.empty() ? "in step" : "--parallel");
        const CliRun run = Update("", more);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("serial:KT7A0001"));
        EXPECT_THAT(run.out, HasSubstr("serial:KT7A0002"));
        EXPECT_THAT(run.out + run.err, Not(HasSubstr("sim/1/kt7-")));
    }
}

// The device that does not come back is the one named, not the one whose
// path changed.
TEST_F(UnlocatedDevices, OneThatDoesNotComeBackIsNamedBySerialNumber)
{
    const CliRun run = Update("noreattach=1");
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_THAT(Log(), HasSubstr("on device 1 (serial:KT7A0002): the device left the bus"));
    EXPECT_THAT(Log(), Not(HasSubstr("on device 0")));
}

}  // namespace
