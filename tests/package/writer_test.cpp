/*
 * Tests how packages are built and written. ComputeCheckBytes gets its expected values from an
 * independent XOR over a PatternBytes payload. BuildPackagePayload lays out the areas, and
 * ParsePackageHeader reads that layout back. BuildPackageFile puts a 1024-byte key block in front
 * of the scrambled payload. WritePackageFile and WritePackageBytes report failures on disk. Each
 * test starts from SamplePackageSpec and changes only the fields it probes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "package/Descramble.h"
#include "package/PackageChecks.h"
#include "package/PackageWriter.h"
#include "support/PackageTestFiles.h"

namespace {

// XORs the half-open range [from, to), so an empty range gives 0, the value expected for an area
// that checks nothing. The caller must keep to within bytes.size().
uint8_t XorRange(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i)
        x ^= bytes[i];
    return x;
}

// Main starts at mainOffset 0x80 and covers 0x1100 / 0x400 = 4 whole kilobytes, ending at 0x1080.
// Voice starts there rather than at voiceOffset, and its 2 kilobytes end at 0x1880. The map's
// 0x500 rounds down to 1 kilobyte, so it covers 0x1880..0x1C80.
TEST(CheckBytes, OneRunningOffsetCoversWholeKilobytesFromMainOffset)
{
    std::vector<uint8_t> payload = PatternBytes(0x4000, 9);
    PackageHeader h;
    h.mainOffset = 0x80;
    h.mainSize = 0x1100;   // 4 whole kilobytes; its last 0x100 bytes are not covered by main
    h.voiceOffset = 0x3000;  // ignored: the voice check runs on from main's blocks
    h.voiceSize = 0x800;   // 2 kilobytes
    h.mapSize = 0x500;     // 1 kilobyte
    PackageCheckBytes checks = ComputeCheckBytes(payload.data(), payload.size(), h);
    EXPECT_EQ(checks.main, XorRange(payload, 0x80, 0x80 + 0x1000));
    EXPECT_EQ(checks.voice, XorRange(payload, 0x1080, 0x1080 + 0x800));
    EXPECT_EQ(checks.map, XorRange(payload, 0x1880, 0x1880 + 0x400));
}

// Every expected range starts at byte 0, so these cases rely on a default-built header having
// mainOffset 0.
TEST(CheckBytes, AbsentAreasAndSixteenBitBlockCount)
{
    std::vector<uint8_t> payload = PatternBytes(0x3000, 4);
    struct Case {
        const char* what;
        uint32_t mainSize, voiceSize, mapSize;
        PackageCheckBytes expected;
    };
    // In the second case, 0x4000400 / 0x400 = 0x10001 = 65537 blocks, which keeps 1 in 16 bits, so
    // main covers 0..0x400. In the third case, 0x3FF is 0 blocks, so main checks nothing and voice
    // starts at 0.
    const Case cases[] = {
        {"absent voice does not move the offset", 0x400, kAreaAbsent, 0x400,
         {XorRange(payload, 0, 0x400), 0, XorRange(payload, 0x400, 0x800)}},
        {"block count keeps 16 bits: 65537 blocks count as 1", 0x4000400u, 0x400, kAreaAbsent,
         {XorRange(payload, 0, 0x400), XorRange(payload, 0x400, 0x800), 0}},
        {"area under a kilobyte checks nothing", 0x3FF, 0x400, 0x400,
         {0, XorRange(payload, 0, 0x400), XorRange(payload, 0x400, 0x800)}},
    };
    for (const Case& c : cases) {
        PackageHeader h;
        h.mainSize = c.mainSize;
        h.voiceSize = c.voiceSize;
        h.mapSize = c.mapSize;
        // The same pattern payload serves every case, so only the header sizes choose the ranges.
        PackageCheckBytes checks = ComputeCheckBytes(payload.data(), payload.size(), h);
        EXPECT_EQ(checks.main, c.expected.main) << c.what;
        EXPECT_EQ(checks.voice, c.expected.voice) << c.what;
        EXPECT_EQ(checks.map, c.expected.map) << c.what;
    }
}

// The payload is 0x601 bytes, but main claims 0x800. That leaves 0x1FF padding bytes of 0xFF, an
// odd count, so they change the check by 0xFF; zero padding would leave it unchanged.
TEST(CheckBytes, BytesPastThePayloadCountAsErasedFlash)
{
    std::vector<uint8_t> payload = PatternBytes(0x400 + 0x201, 6);
    PackageHeader h;
    h.mainSize = 0x800;
    h.voiceSize = h.mapSize = kAreaAbsent;
    std::vector<uint8_t> padded = payload;
    padded.resize(0x800, 0xFF);
    EXPECT_EQ(ComputeCheckBytes(payload.data(), payload.size(), h).main, XorRange(padded, 0, 0x800));
}

// The header takes 128 bytes. Main's 0x11F1 bytes are padded to the next multiple of 256, which is
// 0x1200. Voice and map follow in that order, and each stored check must equal a recomputation
// over the built payload.
TEST(PackageWriter, LaysOutAreasAndStoresTheirFields)
{
    PackageSpec contents = SamplePackageSpec();
    contents.main->data = PatternBytes(0x11F1, 1);  // not page-sized: padded in the payload
    contents.main->version = "LONGER";               // cut to 4
    contents.updateTime = "2026-12-10 08:00";        // cut to 10
    std::vector<uint8_t> payload = BuildPackagePayload(contents);
    PackageHeader h = ParsePackageHeader(payload.data(), payload.size());

    // An 8-byte magic with no terminator, compared as exactly 8 characters.
    EXPECT_EQ(std::string(h.magic, 8), "KT7USBZL");
    EXPECT_EQ(std::string(h.updateTime, 10), "2026-12-10");
    EXPECT_EQ(std::string(h.firmwareVersion, 4), "LONG");
    EXPECT_EQ(h.mapScrambleLength, 0x100u);
    EXPECT_EQ(h.mainOffset, 128u);
    EXPECT_EQ(h.mainSize, 0x11F1u);
    EXPECT_EQ(h.mainAddress, 0x40010000u);
    EXPECT_EQ(h.voiceOffset, 128u + 0x1200);
    EXPECT_EQ(h.voiceSize, 0x800u);
    EXPECT_EQ(h.mapOffset, 128u + 0x1200 + 0x800);
    EXPECT_EQ(h.mapSize, 0x400u);
    EXPECT_EQ(h.mapAddress, 0x40030000u);
    // 0x80 + 0x1200 + 0x800 + 0x400 = 0x1E80 bytes in all.
    EXPECT_EQ(payload.size(), 128u + 0x1200 + 0x800 + 0x400);
    // After the header, the payload is a whole number of 256-byte pages: 0x1E00 = 30 * 256.
    EXPECT_EQ((payload.size() - 128) % 256, 0u);
    EXPECT_TRUE(std::equal(contents.main->data.begin(), contents.main->data.end(), payload.begin() + 128));
    // The first byte after main's data is padding.
    EXPECT_EQ(payload[128 + 0x11F1], 0xFF) << "padding is erased flash";
    EXPECT_TRUE(std::equal(contents.map->data.begin(), contents.map->data.end(), payload.begin() + h.mapOffset));

    // Recomputing over the payload the writer produced shows that the stored checks cover the same
    // bytes.
    PackageCheckBytes checks = ComputeCheckBytes(payload.data(), payload.size(), h);
    EXPECT_EQ(h.mainCheck, checks.main);
    EXPECT_EQ(h.voiceCheck, checks.voice);
    EXPECT_EQ(h.mapCheck, checks.map);
    EXPECT_NE(checks.main, 0) << "the fixture should give a nonzero check";
}

// The file holds the key block, then the payload scrambled with it. Descrambling the tail with the
// file's first bytes as the key must give back exactly what BuildPackagePayload makes.
TEST(PackageWriter, FileIsTheKeyBlockAndTheScrambledPayload)
{
    PackageSpec contents = SamplePackageSpec();
    std::vector<uint8_t> file = BuildPackageFile(contents);
    std::vector<uint8_t> payload = BuildPackagePayload(contents);
    ASSERT_EQ(file.size(), 1024 + payload.size());
    EXPECT_TRUE(std::equal(contents.keyBlock->begin(), contents.keyBlock->end(), file.begin()));
    std::vector<uint8_t> descrambled(file.begin() + 1024, file.end());
    DescramblePackage(descrambled.data(), descrambled.size(), file.data());
    EXPECT_EQ(descrambled, payload);

    // With no key block in the spec, each build draws a new one, so two files from the same spec
    // differ.
    contents.keyBlock.reset();
    EXPECT_NE(BuildPackageFile(contents), BuildPackageFile(contents)) << "a fresh random key block each time";
}

// A missing area shows up as kAreaAbsent in its size field. Every area's address must still rise
// from main to voice to map, inside the bounds checked below.
TEST(PackageWriter, AbsentAreasKeepTheAddressOrder)
{
    struct Case {
        const char* what;
        bool main, voice, map;
    };
    const Case cases[] = {{"main only", true, false, false},
                          {"no voice", true, false, true},
                          {"no map", true, true, false},
                          {"no main", false, true, true}};
    for (const Case& c : cases) {
        PackageSpec contents = SamplePackageSpec();
        if (!c.main)
            contents.main.reset();
        if (!c.voice)
            contents.voice.reset();
        if (!c.map)
            contents.map.reset();
        // Each case starts from a fresh sample spec, so one case's removed areas never carry into
        // the next.
        std::vector<uint8_t> payload = BuildPackagePayload(contents);
        PackageHeader h = ParsePackageHeader(payload.data(), payload.size());
        EXPECT_EQ(h.mainSize == kAreaAbsent, !c.main) << c.what;
        EXPECT_EQ(h.voiceSize == kAreaAbsent, !c.voice) << c.what;
        EXPECT_EQ(h.mapSize == kAreaAbsent, !c.map) << c.what;
        EXPECT_GE(h.mainAddress, 0x40010000u) << c.what;
        EXPECT_LT(h.mainAddress, h.voiceAddress) << c.what;
        EXPECT_LT(h.voiceAddress, h.mapAddress) << c.what;
        EXPECT_LT(h.mapAddress, 0x40800000u) << c.what;
    }
}

// "OTHER" is padded with NULs to 8 bytes. editHeader runs after the checks are stored, so its
// flipped voiceCheck survives instead of being recomputed. editPayload runs last and can shrink
// the result to 100 bytes.
TEST(PackageWriter, HooksMakeBadPackages)
{
    PackageSpec contents = SamplePackageSpec();
    contents.magic = "OTHER";
    contents.editHeader = [](PackageHeader& h) { h.voiceCheck ^= 1; };
    contents.editPayload = [](std::vector<uint8_t>& p) { p.resize(100); };
    std::vector<uint8_t> payload = BuildPackagePayload(contents);
    ASSERT_EQ(payload.size(), 100u);

    PackageSpec good = SamplePackageSpec();
    std::vector<uint8_t> goodPayload = BuildPackagePayload(good);
    PackageHeader bad = ParsePackageHeader(payload.data(), payload.size());
    PackageHeader ok = ParsePackageHeader(goodPayload.data(), goodPayload.size());
    EXPECT_EQ(std::string(bad.magic, 8), std::string("OTHER\0\0\0", 8));
    EXPECT_EQ(bad.voiceCheck, ok.voiceCheck ^ 1);
    // The magic lies outside every checked area, so changing it leaves mainCheck as built.
    EXPECT_EQ(bad.mainCheck, ok.mainCheck);
}

// The first write goes to a folder that exists and succeeds. Each failing case then checks whether
// the file was created and the exact system reason left in error.
TEST(PackageWriter, WritesTheFileOrSaysWhyNot)
{
    PackageTempDir dir;
    std::string error;
    EXPECT_TRUE(WritePackageFile(dir.File("p.dat"), SamplePackageSpec(), &error));
    // Which step failed, and the system's reason: the caller names the file.
    struct Case {
        const char* what;
        std::string path;
        bool created;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a folder that is not there", dir.File("missing/p.dat"), false, std::strerror(ENOENT)},
#ifndef _WIN32
        {"a full disk", "/dev/full", true, std::strerror(ENOSPC)},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // created starts opposite to the expected value, so the check below proves that
        // WritePackageBytes set it.
        bool created = !c.created;
        // With /dev/full, the open succeeds but the write fails, which is why created is true
        // there.
        EXPECT_FALSE(WritePackageBytes(c.path, BuildPackageFile(SamplePackageSpec()), &error, &created));
        EXPECT_EQ(created, c.created);
        // error holds only the strerror text; the caller adds the file name.
        EXPECT_EQ(error, c.reason);
    }
}

} // namespace
