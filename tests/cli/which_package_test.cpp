// Which package kt7-flash takes, and what it says of it: the file in use by
// its whole path and the start of its SHA-256; where it looked when there is
// none, and a file of a near name there; a package without the KT7.0 mark.
// On simulated devices, 80 columns, from a current folder of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ScopedColumns.h"
#include "platform/Sha256.h"
#include "platform/SystemPath.h"
#include "records/RecordsReading.h"
#include "support/PackageTestFiles.h"
#include "texts/UserTexts.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The process works in `folder` until the end of the scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

std::string Sha256OfBytes(const std::vector<uint8_t>& bytes)
{
    return Sha256Hex(Sha256Of(bytes.data(), bytes.size()));
}

class WhichPackage : public testing::Test {
protected:
    // kt7-flash started in the current folder of the test.
    CliRun Run(const std::string& simulate, const std::vector<std::string>& args)
    {
        ScopedCurrentFolder in(m_current.Path());
        ScopedColumns columns("80");
        return RunCli(args, simulate + ";reattach=0", m_state.Path() + "state");
    }
    // The current folder with no trailing separator, as the program names it.
    std::string Current() const { return PathToUtf8(PathFromUtf8(m_current.Path()).parent_path()); }
    // A file in the current folder as the program names it, with the system's separator.
    std::string InCurrent(const std::string& name) const { return PathToUtf8(PathFromUtf8(Current()) / name); }
    std::string RecordsFile() const { return m_state.File("records.jsonl"); }

    PackageTempDir m_current;
    PackageTempDir m_state;
};

// The package in use is named whole with the start of its SHA-256, once for
// each package of a run; devices of one kind share it.
TEST_F(WhichPackage, UpdateNamesThePackageInUseByPathAndSha256)
{
    const std::vector<uint8_t> bytes = BuildPackageFile(SamplePackageSpec());
    WriteBytesToFile(m_current.File("KT7_Down.dat"), bytes);
    const std::string sha256 = Sha256OfBytes(bytes);
    const std::string line = "升级文件：" + InCurrent("KT7_Down.dat") + "  SHA-256：" + sha256.substr(0, 16) + "…";

    const CliRun inStep = Run("devices=1", {"update", "--no-records"});
    EXPECT_EQ(inStep.exitCode, 0) << inStep.err;
    EXPECT_THAT(inStep.out, HasSubstr(line + "\n")) << "the current folder is where a terminal's package is";

    const CliRun parallel = Run("devices=3", {"update", "--parallel", "--no-records"});
    EXPECT_EQ(parallel.exitCode, 0) << parallel.err;
    EXPECT_EQ(Occurrences(parallel.err, line), 1) << parallel.err;
}

// Without a package: every place looked at, the name looked for, and a file
// of a near name as a hint; nothing about the device before it, and no
// record of a device that was never reached.
TEST_F(WhichPackage, NotFoundSaysWhereItLookedAndHintsAtANearName)
{
    WriteBytesToFile(m_current.File("KT7_Down (1).dat"), BuildPackageFile(SamplePackageSpec()));
    for (const char* simulate : {"devices=0", "devices=1"}) {
        SCOPED_TRACE(simulate);
        const CliRun run = Run(simulate, {"update", "--records", RecordsFile()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("打开升级文件失败，请确认！\n" + InCurrent("KT7_Down.dat") + "：找不到该文件\n"));
        EXPECT_EQ(Occurrences(run.err, kSeparator + "KT7_Down.dat：找不到该文件"), 2) << "the program's own folder too:\n"
                                                                          << run.err;
        EXPECT_THAT(run.err, HasSubstr("名称相近的文件：" + InCurrent("KT7_Down (1).dat") + "\n"
                                       "如果它就是升级文件，请把它改名为 KT7_Down.dat，或直接指定这个文件。"));
        EXPECT_THAT(run.err, Not(HasSubstr(kMsgConnectDevice)));
        EXPECT_EQ(ReadRecordsFile(RecordsFile()).records.size(), 0u);
    }
}

// A package without the KT7.0 mark is loaded and written as the updater
// always has, but every summary says in one line that it is not marked as
// one, and info no longer calls it ready.
TEST_F(WhichPackage, APackageNotMarkedKt7IsSaidToBeSo)
{
    PackageSpec foreign = SamplePackageSpec();
    foreign.magic = "OTHERPKG";
    WriteBytesToFile(m_current.File("KT7_Down.dat"), BuildPackageFile(foreign));

    const CliRun info = Run("devices=0", {"info"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Solution:!Unknown!\n"));
    EXPECT_THAT(info.out, HasSubstr(std::string(kNotMarkedKt7Text) + "\n"));
    EXPECT_THAT(info.out, HasSubstr(kInfoPassesButNotMarked));
    EXPECT_THAT(info.out, Not(HasSubstr(kInfoReadyText)));

    const CliRun update = Run("devices=1", {"update", "--no-records"});
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(Occurrences(update.out, kNotMarkedKt7Text), 1) << update.out;

    // A marked package says nothing of the kind.
    WriteBytesToFile(m_current.File("KT7_Down.dat"), BuildPackageFile(SamplePackageSpec()));
    const CliRun marked = Run("devices=0", {"info"});
    EXPECT_THAT(marked.out, Not(HasSubstr(kNotMarkedKt7Text)));
    EXPECT_THAT(marked.out, HasSubstr(kInfoReadyText));
}

} // namespace
