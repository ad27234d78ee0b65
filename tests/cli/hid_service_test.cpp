#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// hidapi's hid_init() failed (as under an old Wine whose cfgmgr32 lacks a
// function): every verb that needs devices says the USB device service could
// not start, with the reason, and ends with its own exit code, not with
// "no device" (2); the log names the call and the system's error.
class HidServiceDown : public CliPackageFolder {};

TEST_F(HidServiceDown, EveryDeviceVerbSaysSoWithItsOwnExitCode)
{
    const std::string simulate = "devices=2;hidfail=cfgmgr32 lacks CM_Register_Notification";
    const std::string said = "无法启动USB设备服务：hid_init() failed: cfgmgr32 lacks CM_Register_Notification\n";
    const std::vector<std::vector<std::string>> verbs = {
        {"update", "--dir", m_dir.Path()},
        {"update", "--dir", m_dir.Path(), "--parallel"},
        {"status", "--dir", m_dir.Path()},
        {"list"},
        {"info", m_dir.Path()},
    };
    for (const std::vector<std::string>& args : verbs) {
        SCOPED_TRACE(args[0] + (args.size() > 3 ? " " + args[3] : ""));
        const CliRun run = RunCli(args, simulate, StateHome());
        EXPECT_EQ(run.exitCode, 7);
        EXPECT_THAT(run.err, HasSubstr(said));
        EXPECT_THAT(run.err, Not(HasSubstr("无法找到设备")));
    }
    const std::string log =
        ReadWholeFile((std::filesystem::path(StateHome()) / "kt7-updater" / "kt7-updater.log").string());
    EXPECT_THAT(log, HasSubstr("ERROR: the USB device service could not be started: hid_init() failed: cfgmgr32 "
                               "lacks CM_Register_Notification\n"));

    const CliRun json = RunCli({"update", "--json", "--dir", m_dir.Path()}, simulate, StateHome());
    EXPECT_EQ(json.exitCode, 7);
    EXPECT_THAT(json.out, HasSubstr("\"exit_code\":7"));
}

}  // namespace
