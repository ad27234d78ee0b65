/*
 * Tests the package loader, which finds a package file by folder search or a chosen path, parses
 * the payload that follows its key block, allocates the payload buffer and the map image, and on
 * failure gives one message: a first line, then the file's path and what is wrong with it. The
 * PackageLoading fixture runs LoadPackage against a temporary folder and keeps that message. Its
 * tests check the loaded state, a message with nothing loaded for each failure, the boundaries
 * that are accepted, and the choice of file by release text. PackageRead runs the allocate and
 * read steps apart, so a file whose length changed between them can be checked.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "support/FifoWatch.h"
#ifndef _WIN32
#include "backends/Unprivileged.h"
#endif
#include "support/PackageTestFiles.h"
#include "package/LoadPackage.h"
#include "package/MapImage.h"
#include "package/Package.h"
#include "package/PackageBuffers.h"
#include "package/PackageParser.h"
#include "package/PackageReader.h"
#include "package/PackageWriter.h"
#include "platform/Clock.h"

namespace {

// These texts must match the loader's own strings byte for byte, because the tests compare whole
// messages built from them with Explained.
constexpr char kOpenFailed[] = "打开升级文件失败，请确认！";
constexpr char kTooBig[] = "原始升级文件太大，请确认是否正确！";
constexpr char kNoPayloadMemory[] = "原始文件无法得到足够的内存，请重试！";
constexpr char kNotFound[] = "无法找到升级文件，请重新下载文件包！";
constexpr char kReadError[] = "读取文件数据错误，请重试！";
constexpr char kPackingInfo[] = "读取文件打包信息出错，请确认！";
constexpr char kMapPastFlash[] = "检测到地图文件超出FLASH空间！";
constexpr char kNoMapMemory[] = "升级文件无法得到足够的内存，请重试！";
// The package checks the update makes, run at load time as well.
constexpr char kTooSmall[] = "文件参数错误，必须大于128字节！";
constexpr char kNotAligned[] = "文件参数错误，必须是256字节对齐！";
constexpr char kAddressBad[] = "读取文件地址错误！";
constexpr char kMainMissing[] = "必须升级主程序！";
constexpr char kMainCheckFailed[] = "校验区域3数据失败!";
constexpr char kMapCheckFailed[] = "校验区域1数据失败!";
constexpr char kShortAdvice[] = "文件太短，已损坏，请重新下载升级文件";
constexpr char kDamagedAdvice[] = "文件已损坏，请重新下载升级文件";

// The map random block is made from this tick value, so the expected map image rebuilt in
// FillsThePackageStateAndTheSummary equals the loaded one only if both use the same number.
constexpr uint32_t kTicks = 4242;

// Fails the n-th package allocation (1 = payload, 2 = map image).
int g_allocationsLeft = 0;
// The counter is compared before it is decremented: with 0 the first call returns null, and with 1
// the first call succeeds and the second returns null. The nothrow new gives null rather than
// throwing if the memory really is short.
uint8_t* FailingAllocator(size_t bytes)
{
    return g_allocationsLeft-- > 0 ? new (std::nothrow) uint8_t[bytes] : nullptr;
}

// Creates an empty file if none exists, then resize_file grows it with zero bytes or cuts it, so
// the size cases get huge lengths without building a package.
void SetLength(const std::string& path, uint64_t length)
{
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary).flush();
    std::filesystem::resize_file(path, length);
}

// Each test gets its own PackageTempDir, which stands for the program's folder, so files left by
// one test can't reach another.
class PackageLoading : public testing::Test {
protected:
    std::string PackagePath(const char* name = "KT7_Down.dat") const { return m_dir.File(name); }
    void WritePackage(const PackageSpec& contents, const char* name = "KT7_Down.dat") const
    {
        WriteBytesToFile(PackagePath(name), BuildPackageFile(contents));
    }
    // Loads for a device of `releaseText` (empty: generic) from the test's
    // folder, which stands for the program's, or from `m_choice` when set.
    bool Load(const std::string& releaseText = "", PackageAllocator allocator = AllocateWithNew)
    {
        // The places are the choice, the test folder as the program folder and an empty working
        // folder; an empty choice means the folder is searched.
        m_load = LoadPackage({m_choice, m_dir.Path(), ""}, releaseText, kTicks, allocator);
        // Cleared on every load, so a loop over cases sees only the message of its own load, at
        // most one.
        m_messages.clear();
        if (!m_load)
            m_messages.push_back(m_load.message);
        return static_cast<bool>(m_load);
    }
    std::vector<std::string> Messages() const { return m_messages; }
    // Dereferences the package without a check, so it may only be used after Load has returned
    // true.
    const LoadedPackage& Loaded() const { return *m_load.package; }
    std::string Summary() const { return m_load ? m_load.package->summary : std::string(); }
    // A message box text: the message, then the file and what is wrong with it.
    std::string Explained(const char* message, const std::string& explanation,
                          const char* name = "KT7_Down.dat") const
    {
        // For example kReadError with kShortAdvice gives the message line, a newline, the
        // package's full path, a full-width colon and then the advice.
        return std::string(message) + "\n" + PackagePath(name) + "：" + explanation;
    }

    PackageTempDir m_dir;
    std::string m_choice;
    PackageLoad m_load;
    std::vector<std::string> m_messages;
};

TEST_F(PackageLoading, FillsThePackageStateAndTheSummary)
{
    PackageSpec contents = SamplePackageSpec();
    contents.mapScrambleLength = 0x5000;  // above the map size: clipped
    WritePackage(contents);

    ASSERT_TRUE(Load());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Summary(),
              "\r\nSolution:KT7.0\r\nUpdate Time:2026-12-10\r\nSoftware Ver:SW1.12\r\nFirmware Ver:M101\r\n"
              "Voice Ver:V202\r\nData Ver:D303");

    std::vector<uint8_t> payload = BuildPackagePayload(contents);
    ASSERT_EQ(Loaded().length, payload.size());
    // The capacity is the payload length plus 1024 + 512 spare bytes, and the loop below requires
    // every spare byte to be 0xFF.
    EXPECT_EQ(Loaded().capacity, payload.size() + 1024 + 512);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), Loaded().data.get()));
    for (uint32_t i = Loaded().length; i < Loaded().capacity; ++i)
        ASSERT_EQ(Loaded().data[i], 0xFF) << "slack byte " << i;

    // The map size 0x400 also caps the scramble length set to 0x5000 above, so the header read
    // back shows 0x400 for both.
    EXPECT_EQ(Loaded().header.mapSize, 0x400u);
    EXPECT_EQ(Loaded().header.mapScrambleLength, 0x400u);
    EXPECT_EQ(Loaded().header.mainAddress, 0x40010000u);

    // The expected image is built apart from the loader, from the parsed header and the same
    // random block; its size is the map size 0x400 plus 1024.
    PackageHeader header = ParsePackageHeader(payload.data(), payload.size());
    std::vector<uint8_t> expectedImage(0x400 + 1024);
    ASSERT_TRUE(FillMapImage(expectedImage.data(), expectedImage.size(), payload.data(), payload.size(), header,
                             MakeMapRandomBlock(kTicks)));
    ASSERT_EQ(Loaded().mapImageCapacity, expectedImage.size());
    EXPECT_TRUE(std::equal(expectedImage.begin(), expectedImage.end(), Loaded().mapImage.get()));
}

TEST_F(PackageLoading, WithoutMapThereIsNoMapImage)
{
    PackageSpec contents = SamplePackageSpec();
    contents.map.reset();
    // Too close to the window's end for a random block: would fail the map checks.
    contents.editHeader = [](PackageHeader& h) { h.mapAddress = 0x40800000 - 0x80; };
    WritePackage(contents);
    ASSERT_TRUE(Load());
    // Without a map the image pointer stays null and the map size reads as kAreaAbsent.
    EXPECT_EQ(Loaded().mapImage, nullptr);
    EXPECT_EQ(Loaded().header.mapSize, kAreaAbsent);
}

// Such a payload is refused by the package checks; the summary made before
// them shows its header read as zeros past the payload's end.
TEST_F(PackageLoading, PayloadShorterThanTheHeaderReadsAsZeros)
{
    // A 20-byte payload: the magic text at offset 0 and "2026" at offset 0x10, zeros elsewhere.
    std::vector<uint8_t> payload(20, 0);
    std::memcpy(payload.data(), "KT7USBZL", 8);
    std::memcpy(payload.data() + 0x10, "2026", 4);
    KeyBlock key = MakeKeyBlock(5);
    std::vector<uint8_t> file(key.begin(), key.end());
    // The first ten bytes are combined with the key read backward from index 511, and the later
    // ones with key[i], to give the file bytes that the loader's parsing turns back into the
    // payload above.
    for (size_t i = 0; i < payload.size(); ++i)
        file.push_back(payload[i] ^ (i < 10 ? key[511 - i] : key[i]));
    WriteBytesToFile(PackagePath(), file);

    EXPECT_FALSE(Load());
    EXPECT_EQ(Messages(), std::vector<std::string>{Explained(kTooSmall, kDamagedAdvice)});
    EXPECT_EQ(m_load.package, nullptr);

    LoadedPackage package;
    // ParsePackageFile returns the failure text and still fills the summary made before the
    // checks: "2026" ends at the zero bytes, and fields past byte 20 are empty, as mainSize is
    // zero.
    EXPECT_STREQ(ParsePackageFile(file.data(), file.size(), MakeMapRandomBlock(1), &package), kTooSmall);
    EXPECT_EQ(package.summary,
              "\r\nSolution:KT7.0\r\nUpdate Time:2026\r\nSoftware Ver:SW1.12\r\nFirmware Ver:\r\nVoice Ver:\r\n"
              "Data Ver:");
    EXPECT_EQ(package.length, 20u);
    EXPECT_EQ(package.header.mainSize, 0u);
}

// Describes one failing package: how to make it, the two message parts expected, and at which
// allocation to fail.
struct FailureCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* message;      // the first line
    const char* explanation;  // the second line, after the file's path
    int allocationsBeforeFailure = -1;  // -1: allocations succeed
};

TEST_F(PackageLoading, EveryFailureShowsItsMessageAndLeavesNothingLoaded)
{
    // Builds a maker that writes the sample package after applying a header edit, so each case
    // changes one field.
    auto package = [](std::function<void(PackageHeader&)> edit) {
        return [edit](const std::string& path) {
            PackageSpec contents = SamplePackageSpec();
            contents.editHeader = edit;
            WriteBytesToFile(path, BuildPackageFile(contents));
        };
    };
    auto sized = [](uint64_t length) { return [length](const std::string& path) { SetLength(path, length); }; };
    auto sample = package([](PackageHeader&) {});

    // 0x10000000A bytes cut to 32 bits would be only 10 bytes, less than the key block, so
    // expecting kTooBig shows the size is checked in full 64 bits.
    const FailureCase cases[] = {
        {"no file", [](const std::string&) {}, kOpenFailed, "找不到该文件"},
        {"a folder in the file's place", [](const std::string& p) { std::filesystem::create_directory(p); },
         kOpenFailed, "不是普通文件，请选择升级文件本身"},
#ifndef _WIN32  // neither FIFOs nor device links in a Windows folder
        {"a FIFO in the file's place", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         kOpenFailed, "不是普通文件，请选择升级文件本身"},
        {"a device in the file's place", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         kOpenFailed, "不是普通文件，请选择升级文件本身"},
#endif
        {"one byte over the size limit", sized(0x7F00001), kTooBig, "文件太大，不是升级文件"},
        {"4 GiB + 10 bytes, small in 32 bits", sized(0x10000000Aull), kTooBig, "文件太大，不是升级文件"},
        {"payload buffer not allocated", sample, kNoPayloadMemory, "内存不足", 0},
        {"empty file", sized(0), kReadError, kShortAdvice},
        {"shorter than the key block", sized(1023), kReadError, kShortAdvice},
        {"map size over the limit", package([](PackageHeader& h) { h.mapSize = 0x7F00001; }), kPackingInfo,
         kDamagedAdvice},
        {"map address past the window", package([](PackageHeader& h) { h.mapAddress = 0x40800001; }),
         kPackingInfo, kDamagedAdvice},
        {"map address at the window's end", package([](PackageHeader& h) { h.mapAddress = 0x40800000; }),
         kMapPastFlash, kDamagedAdvice},
        {"map with random block one byte past the window",
         package([](PackageHeader& h) { h.mapAddress = 0x40800000 - h.mapSize - 256 + 1; }), kMapPastFlash,
         kDamagedAdvice},
        {"map area ends past the payload", package([](PackageHeader& h) { h.mapOffset += 1; }), kPackingInfo,
         kDamagedAdvice},
        {"map offset far outside the payload", package([](PackageHeader& h) { h.mapOffset = 0xFFFFFF00u; }),
         kPackingInfo, kDamagedAdvice},
        {"map image not allocated", sample, kNoMapMemory, "内存不足", 1},
        {"file of exactly the size limit passes the limit, not the alignment",
         [sample](const std::string& path) {
             // The file is written as a valid sample and then grown to exactly 0x7F00000 bytes,
             // which passes the size limit but is refused for alignment.
             sample(path);
             SetLength(path, 0x7F00000);
         },
         kNotAligned, kDamagedAdvice},
        {"main check byte", package([](PackageHeader& h) { h.mainCheck ^= 0x10; }), kMainCheckFailed, kDamagedAdvice},
        {"map check byte", package([](PackageHeader& h) { h.mapCheck ^= 0x10; }), kMapCheckFailed, kDamagedAdvice},
        {"voice before main", package([](PackageHeader& h) { h.voiceAddress = h.mainAddress - 0x1000; }),
         kAddressBad, kDamagedAdvice},
        {"no main program", package([](PackageHeader& h) { h.mainSize = kAreaAbsent; }), kMainMissing,
         kDamagedAdvice},
        {"main address inside a page", package([](PackageHeader& h) { h.mainAddress += 0x10; }), kAddressBad,
         kDamagedAdvice},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all is needed because earlier cases leave a folder, a FIFO or a link at the path,
        // and each case must start from nothing.
        std::filesystem::remove_all(PackagePath());
        c.make(PackagePath());
        // Set before the load, so the counter is fresh for this case; the value -1 is never used
        // because AllocateWithNew is chosen then.
        g_allocationsLeft = c.allocationsBeforeFailure;
        // For the FIFO case, the check below requires that the load never blocked on the FIFO
        // waiting for a writer.
        FifoWatch watch(PackagePath());
        EXPECT_FALSE(Load("", c.allocationsBeforeFailure >= 0 ? FailingAllocator : AllocateWithNew));
        EXPECT_FALSE(watch.Released()) << "the load waited for a writer";
        EXPECT_EQ(Messages(), std::vector<std::string>{Explained(c.message, c.explanation)});
        // Every failure, including a late one such as a bad check byte, must leave no package
        // behind.
        EXPECT_EQ(m_load.package, nullptr);
    }
}

#ifndef _WIN32  // file modes and a user without rights are POSIX matters
TEST_F(PackageLoading, UnreadableFileSaysPermissionDenied)
{
    WritePackage(SamplePackageSpec());
    // Only the file itself is locked: the folder may be searched.
    ::chmod(m_dir.Path().c_str(), 0755);
    ::chmod(PackagePath().c_str(), 0200);
    const std::string expected = Explained(kOpenFailed, "没有读取该文件的权限");
    // Root ignores file modes, so the load must run as an unprivileged user; an empty result means
    // root could not be dropped, and the test is skipped.
    std::optional<bool> shown = RunUnprivileged([&] {
        return !Load() && Messages() == std::vector<std::string>{expected};
    });
    if (!shown)
        GTEST_SKIP() << "can't drop root here";
    EXPECT_TRUE(*shown);
}
#endif

TEST_F(PackageLoading, SizeLimitAndMapWindowBoundariesAreAccepted)
{
    struct Case {
        const char* what;
        std::function<void(PackageSpec&)> edit;
        uint64_t fileLength;  // 0: as built
    };
    // A file of exactly the limit can't keep the payload in whole pages; the
    // largest one that does is a page shorter.
    constexpr uint64_t kLargest = 0x7F00000 - 128;
    // The largest case sets the payload to kLargest - 1024 bytes, so with the 1024-byte key block
    // the file is exactly kLargest.
    const Case cases[] = {
        {"file one page short of the limit",
         [](PackageSpec& s) { s.editPayload = [](std::vector<uint8_t>& p) { p.resize(kLargest - 1024, 0xFF); }; },
         kLargest},
        {"map with random block ending at the window's end",
         [](PackageSpec& s) { s.map->address = 0x40800000 - 0x400 - 256; }, 0},
        {"map of size 0", [](PackageSpec& s) { s.map->data.clear(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackageSpec contents = SamplePackageSpec();
        c.edit(contents);
        WritePackage(contents);
        ASSERT_TRUE(Load());
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        // Every accepted package here has a map, even one of size 0, and so has a map image.
        EXPECT_NE(Loaded().mapImage, nullptr);
        if (c.fileLength) {
            // The loaded length leaves out the 1024-byte key block.
            EXPECT_EQ(Loaded().length, c.fileLength - 1024);
        }
    }
}

TEST_F(PackageLoading, ReleaseNumberChoosesTheFileName)
{
    struct Case {
        const char* what;
        const char* releaseText;
        bool genericPresent;
        bool specificPresent;
        bool loads;
        const char* updateTime;  // of the file that was loaded
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"release 0100 loads its own file", "0100", true, true, true, "specific", {}},
        {"release 0100 never falls back to the generic file", "0100", true, false, false, nullptr,
         {Explained(kOpenFailed, "找不到该文件（版本号为 0100 的设备只用这个专用的升级文件）", "KT7_Down0100.dat")}},
        {"release 0000 or 5512 uses the generic file", "", true, true, true, "generic", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed before each case, so only the ones the case asks for exist.
        std::filesystem::remove(PackagePath());
        std::filesystem::remove(PackagePath("KT7_Down0100.dat"));
        PackageSpec contents = SamplePackageSpec();
        contents.updateTime = "generic";
        if (c.genericPresent)
            WritePackage(contents);
        contents.updateTime = "specific";
        if (c.specificPresent)
            WritePackage(contents, "KT7_Down0100.dat");
        // Empty release text loads the generic name; "0100" looks only for KT7_Down0100.dat and
        // fails without it, even though the generic file is there.
        EXPECT_EQ(Load(c.releaseText), c.loads);
        EXPECT_EQ(Messages(), c.messages);
        // A file found by the release number's name is not counted as named.
        EXPECT_FALSE(m_load.named) << "a release number chose it";
        if (c.updateTime) {
            // The update time marks which of the two files was read.
            EXPECT_NE(Summary().find(std::string("Update Time:") + c.updateTime + "\r\n"), std::string::npos);
        }
    }
}

TEST_F(PackageLoading, ChoiceIsLoadedAndSaysWhereItCameFrom)
{
    PackageTempDir downloads;
    PackageSpec contents = SamplePackageSpec();
    contents.updateTime = "beside";
    WritePackage(contents);
    contents.updateTime = "chosen";
    WriteBytesToFile(downloads.File("KT7_Down (1).dat"), BuildPackageFile(contents));

    // A chosen file is loaded even when release 0100 would ask for a different name, and it is
    // reported as found and named.
    m_choice = downloads.File("KT7_Down (1).dat");
    ASSERT_TRUE(Load("0100"));
    EXPECT_NE(Summary().find("Update Time:chosen\r\n"), std::string::npos);
    EXPECT_EQ(m_load.path, m_choice);
    EXPECT_EQ(Loaded().path, m_choice);
    EXPECT_TRUE(m_load.found);
    EXPECT_TRUE(m_load.named) << "a named file is used whatever the devices' release";

    // A chosen folder is searched for the generic name, and the message points to the copy with a
    // near name.
    m_choice = downloads.Path();  // a folder without KT7_Down.dat, but with a copy's name
    EXPECT_FALSE(Load());
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kOpenFailed) + "\n" + downloads.File("KT7_Down.dat") +
                                                   "：找不到该文件\n名称相近的文件：" + downloads.File("KT7_Down (1).dat") +
                                                   "\n如果它就是升级文件，请把它改名为 KT7_Down.dat，或直接指定这个文件。"});
    // On failure the path is still the file that was looked for, so the message can name it.
    EXPECT_EQ(m_load.path, downloads.File("KT7_Down.dat"));
    EXPECT_FALSE(m_load.found);
    EXPECT_FALSE(m_load.named) << "in a named folder the release number chooses";
}

TEST_F(PackageLoading, ANamedFileTellsAMissingFileFromADamagedOne)
{
    WriteBytesToFile(PackagePath("short.dat"), {'K', 'T', '7'});
    // A three-byte file exists but is too short, so it is found and the message is kReadError; the
    // missing file below is not found.
    const PackageLoad damaged = LoadPackageFile(PackagePath("short.dat"), kTicks);
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(damaged.found);
    EXPECT_EQ(damaged.message, Explained(kReadError, kShortAdvice, "short.dat"));

    const PackageLoad missing = LoadPackageFile(PackagePath("gone.dat"), kTicks);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.found);

    PackageSpec contents = SamplePackageSpec();
    contents.updateTime = "second";
    WriteBytesToFile(PackagePath("second.dat"), BuildPackageFile(contents));
    const PackageLoad second = LoadPackageFile(PackagePath("second.dat"), kTicks);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second.named);
    EXPECT_NE(second.package->summary.find("Update Time:second\r\n"), std::string::npos);
    EXPECT_EQ(second.package->path, PackagePath("second.dat"));
    // fileSize counts the whole file, key block included.
    EXPECT_EQ(second.package->fileSize, BuildPackageFile(contents).size());
}

TEST_F(PackageLoading, ParsingBytesGivesTheSameAsLoadingTheFile)
{
    std::vector<uint8_t> file = BuildPackageFile(SamplePackageSpec());
    WriteBytesToFile(PackagePath(), file);
    MapRandomBlock random = MakeMapRandomBlock(77);
    LoadedPackage fromFile, fromBytes;
    // LoadPackageFromFile's result is false on success, and ParsePackageFile returns null on
    // success, so both are checked that way.
    ASSERT_FALSE(LoadPackageFromFile(PackagePath(), random, &fromFile, AllocateWithNew));
    ASSERT_EQ(ParsePackageFile(file.data(), file.size(), random, &fromBytes), nullptr);
    EXPECT_EQ(fromBytes.summary, fromFile.summary);
    ASSERT_EQ(fromBytes.length, fromFile.length);
    ASSERT_EQ(fromBytes.capacity, fromFile.capacity);
    // Compares the whole capacity, spare bytes included, not just the payload.
    EXPECT_EQ(0, std::memcmp(fromBytes.data.get(), fromFile.data.get(), fromFile.capacity));
    ASSERT_EQ(fromBytes.mapImageCapacity, fromFile.mapImageCapacity);
    EXPECT_EQ(0, std::memcmp(fromBytes.mapImage.get(), fromFile.mapImage.get(), fromFile.mapImageCapacity));

    // 1000 bytes is less than the 1024-byte key block, so parsing stops with kReadError.
    EXPECT_STREQ(ParsePackageFile(file.data(), 1000, random, &fromBytes), kReadError);
}

class PackageRead : public PackageLoading {
protected:
    // Allocates the payload buffer for a file of `length` bytes, as the
    // loader does after taking the length.
    void AllocateFor(uint64_t length)
    {
        // A fresh LoadedPackage for each case, so a length left by an earlier read cannot pass a
        // later check.
        m_read = LoadedPackage{};
        m_expected = length;
        // AllocatePayload returns null when it succeeds.
        ASSERT_EQ(AllocatePayload(length, &m_read, AllocateWithNew), nullptr);
    }
    // The reader gets the length the buffer was sized for, and it must compare that with the file
    // it finds.
    PackageFailure Read() { return ReadPackageInto(PackagePath(), m_expected, &m_read); }

    LoadedPackage m_read;
    uint64_t m_expected = 0;
};

TEST_F(PackageRead, FileWhoseLengthChangedIsRefusedWithoutOverrun)
{
    std::vector<uint8_t> file = BuildPackageFile(SamplePackageSpec());
    WritePackage(SamplePackageSpec());
    struct Case {
        const char* what;
        int64_t change;  // file length now minus the length the buffer was sized for
    };
    // Growth within the 512 + 1024 spare bytes must be refused as well.
    const Case cases[] = {{"grew by a byte", 1}, {"grew within the slack", 1000}, {"grew past the slack", 5000},
                          {"shrank by a byte", -1}, {"shrank to the key block", -int64_t(file.size() - 1024)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For a change of 1000, the buffer is sized for a file 1000 bytes shorter; the extra bytes
        // would fit in the 1536 spare bytes, yet the read must still fail.
        AllocateFor(file.size() - c.change);
        EXPECT_STREQ(Read().message, kReadError);
        // On refusal the length stays 0, so nothing half read looks loaded.
        EXPECT_EQ(m_read.length, 0u);
    }

    AllocateFor(file.size());
    ASSERT_FALSE(Read());
    // With the right length the read succeeds and keeps the payload only, without the key block.
    EXPECT_EQ(m_read.length, file.size() - 1024);
}

TEST_F(PackageRead, MissingFileIsReportedByTheReader)
{
    // The fixture's folder is empty, so the read fails with kNotFound, not the loader's
    // kOpenFailed.
    AllocateFor(4096);
    EXPECT_STREQ(Read().message, kNotFound);
}

} // namespace
