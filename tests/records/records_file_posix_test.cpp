/*
 * Checks on POSIX that AppendRecordLine returns a failure as a value, with the step that failed,
 * the errno and a readable text. A write to /dev/full fails at the write step with ENOSPC.
 * Permission refusals fail at open, or at making the folder, with EACCES. These cases run through
 * RunUnprivileged, because a root process is not stopped by mode bits. When it gives back no value
 * the test is skipped.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "backends/Unprivileged.h"
#include "records/RecordAppend.h"
#include "support/PackageTestFiles.h"

namespace {

TEST(RecordsFilePosix, FullDiskIsAFailureValue)
{
    const std::optional<AppendFailure> failure = AppendRecordLine("/dev/full", "{\"schema\":1}\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, "write");
    EXPECT_EQ(failure->error, ENOSPC);
    // The text is the message, the path, then the system's description of the errno.
    EXPECT_EQ(failure->Text(), "无法写入记录文件 /dev/full：No space left on device");
}

TEST(RecordsFilePosix, UnwritablePlacesAreFailureValues)
{
    PackageTempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string locked = dir.File("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    const std::string readOnlyFile = dir.File("read-only.jsonl");
    WriteBytesToFile(readOnlyFile, {});
    ::chmod(readOnlyFile.c_str(), 0444);
    struct Case {
        const char* what;
        std::string path;
        const char* step;
    };
    const Case cases[] = {
        {"a folder that may not be written", locked + "/records.jsonl", "open"},
        {"a folder to make inside one that may not be written", locked + "/kt7-updater/records.jsonl",
         "make the folder of"},
        {"a file that may not be written", readOnlyFile, "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<bool> refused = RunUnprivileged([&] {
            const std::optional<AppendFailure> failure = AppendRecordLine(c.path, "{}\n");
            return failure && failure->step == c.step && failure->error == EACCES;
        });
        // GTEST_SKIP ends the whole test, so the later cases are not run either.
        if (!refused)
            GTEST_SKIP() << "can't drop root here";
        EXPECT_TRUE(*refused);
    }
}

}  // namespace
