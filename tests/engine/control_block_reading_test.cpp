/*
 * Checks ReadControlBlocks. It takes a device's check-code and descriptor pages plus the lengths
 * and sums a package should leave there. It then says whether the device holds that package,
 * another one or none, how each block reads, the unmasked values and, for each area, whether
 * length and sum agree. Blocks are built with BuildCheckCodeBlock and BuildProgramDescriptorBlock
 * and edited a word or byte at a time. A simulated device is then read before and after real
 * installs, where the expected map sum depends on the random block kept at the start of the map
 * area.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/AreaValues.h"
#include "engine/ControlBlockReading.h"
#include "engine/ControlBlocks.h"
#include "engine/ExpectedAreaValues.h"
#include "package/MapImage.h"
#include "device/ByteOrder.h"
#include "support/EngineHarness.h"

namespace {

// Per-area values indexed main, voice, map, as the cases bear out: descriptor word 5 edits index
// 0, check-code byte 0 edits index 1, and ExpectedAreaValues puts the map length at index 2.
const uint32_t kLengths[3] = {0x2400, 0x1800, 0x2000};
const uint32_t kSums[3] = {0x89ABCDEFu, 0x0012F00Du, 0x00034567u};
// Length and sum given for an area the package lacks; the blocks then hold the complement of that
// area's mask, which unmasks back to this value.
const uint32_t kAbsent = 0xFFFFFFFFu;

// The two control pages as read from flash; with no padding between the byte arrays, one memset
// over the struct covers both.
struct Blocks {
    uint8_t checkCode[kPageSize];
    uint8_t descriptor[kPageSize];
};

// Builds both blocks as an update writes them. The seed feeds the Random draws that fill the
// random and mask words, so different seeds give different bytes that must unmask to the same
// values. Only the voice and map addresses of the header are set, since the reading returns those
// two.
Blocks Written(const uint32_t lengths[3], const uint32_t sums[3], uint32_t seed = 7)
{
    PackageHeader header;
    header.voiceAddress = 0x40100000;
    header.mapAddress = 0x40200000;
    Blocks blocks;
    Random random(seed);
    BuildCheckCodeBlock(lengths, sums, random, blocks.checkCode);
    BuildProgramDescriptorBlock(lengths, sums, header, random, blocks.descriptor);
    return blocks;
}

// Stores the value little-endian at byte offset 4 * word, so word 7 covers bytes 28 to 31.
void SetWord(uint8_t block[kPageSize], int word, uint32_t value)
{
    StoreLe32(block + 4 * word, value);
}

TEST(ControlBlockReading, WhatTheBlocksSayTheDeviceHolds)
{
    using B = BlockState;
    using H = HeldPackage;
    // One edit of freshly written blocks and what the reading must then say; an empty {} leaves
    // both agreement arrays all false, the expectation whenever no package is held.
    struct Case {
        const char* shows;
        void (*edit)(Blocks&);  // on blocks written for kLengths/kSums
        H held;
        B checkCode, descriptor;
        std::array<bool, 3> lengthAgrees, sumAgrees;
    };
    // Descriptor word 7 carries the main sum and word 5 its length, while check-code bytes 0 and
    // 12 sit in the voice length and map sum words. Check-code word 6 masks both the voice sum and
    // the map length, so one flipped bit there changes both. A block reads erased only when all
    // 0xFF. Zeros, a changed signature or fixed word, a random word beyond Random's range, a tail
    // that is not erased or a head that is only partly 0xFF make it not valid. Either block being
    // anything but valid leaves no package.
    const Case cases[] = {
        {"as the update wrote them", [](Blocks&) {}, H::ThisPackage, B::Valid, B::Valid, {1, 1, 1}, {1, 1, 1}},
        {"another main program sum", [](Blocks& b) { SetWord(b.descriptor, 7, 1); }, H::OtherPackage, B::Valid,
         B::Valid, {1, 1, 1}, {0, 1, 1}},
        {"another main program length", [](Blocks& b) { SetWord(b.descriptor, 5, 0x2500); }, H::OtherPackage,
         B::Valid, B::Valid, {0, 1, 1}, {1, 1, 1}},
        {"another voice length", [](Blocks& b) { b.checkCode[0] ^= 0x10; }, H::OtherPackage, B::Valid, B::Valid,
         {1, 0, 1}, {1, 1, 1}},
        {"another map sum", [](Blocks& b) { b.checkCode[12] ^= 0x01; }, H::OtherPackage, B::Valid, B::Valid,
         {1, 1, 1}, {1, 1, 0}},
        {"a changed mask word changes what it masks", [](Blocks& b) { b.checkCode[4 * 6] ^= 0x01; },
         H::OtherPackage, B::Valid, B::Valid, {1, 1, 0}, {1, 0, 1}},
        {"never written", [](Blocks& b) { std::memset(&b, 0xFF, sizeof b); }, H::NoPackage, B::Erased, B::Erased, {}, {}},
        // An update that failed between erasing a block's sector and writing it.
        {"check-code block erased", [](Blocks& b) { std::memset(b.checkCode, 0xFF, kPageSize); }, H::NoPackage,
         B::Erased, B::Valid, {}, {}},
        {"descriptor block erased", [](Blocks& b) { std::memset(b.descriptor, 0xFF, kPageSize); }, H::NoPackage,
         B::Valid, B::Erased, {}, {}},
        {"zeros", [](Blocks& b) { std::memset(&b, 0, sizeof b); }, H::NoPackage, B::NotValid, B::NotValid, {}, {}},
        {"descriptor without its signature", [](Blocks& b) { SetWord(b.descriptor, 0, 0x86017619u); },
         H::NoPackage, B::Valid, B::NotValid, {}, {}},
        {"descriptor with another fixed word", [](Blocks& b) { SetWord(b.descriptor, 6, 0x100004u); },
         H::NoPackage, B::Valid, B::NotValid, {}, {}},
        {"descriptor random word past the draws' range", [](Blocks& b) { SetWord(b.descriptor, 63, 0x8000u); },
         H::NoPackage, B::Valid, B::NotValid, {}, {}},
        {"check-code random word past the draws' range", [](Blocks& b) { SetWord(b.checkCode, 4, 0x80000000u); },
         H::NoPackage, B::NotValid, B::Valid, {}, {}},
        {"check-code tail not erased", [](Blocks& b) { b.checkCode[kPageSize - 1] = 0; }, H::NoPackage,
         B::NotValid, B::Valid, {}, {}},
        {"check-code block with its first words 0xFF",
         [](Blocks& b) { std::memset(b.checkCode, 0xFF, 63); }, H::NoPackage, B::NotValid, B::Valid, {}, {}},
    };
    // Each case starts from freshly written blocks, so no edit carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Blocks blocks = Written(kLengths, kSums);
        c.edit(blocks);
        const ControlBlockReading reading = ReadControlBlocks(blocks.checkCode, blocks.descriptor, kLengths, kSums);
        EXPECT_EQ(reading.held, c.held);
        EXPECT_EQ(reading.checkCode, c.checkCode);
        EXPECT_EQ(reading.descriptor, c.descriptor);
        // Values exist exactly when some package is held, this one or another.
        EXPECT_EQ(reading.values.has_value(), c.held != H::NoPackage);
        EXPECT_EQ(reading.lengthAgrees, c.lengthAgrees);
        EXPECT_EQ(reading.sumAgrees, c.sumAgrees);
    }
}

// Three seeds, the all-ones one among them, must give the same unmasked lengths, sums and
// addresses.
TEST(ControlBlockReading, ValuesAreUnmaskedWhateverTheRandomWords)
{
    const uint32_t mainOnlyLengths[3] = {0x100, kAbsent, kAbsent};
    const uint32_t mainOnlySums[3] = {0xFFFFFF00u, kAbsent, kAbsent};
    for (uint32_t seed : {1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        Blocks blocks = Written(kLengths, kSums, seed);
        ControlBlockReading reading = ReadControlBlocks(blocks.checkCode, blocks.descriptor, kLengths, kSums);
        ASSERT_TRUE(reading.values);
        EXPECT_EQ(reading.values->areaLengths, (std::array<uint32_t, 3>{0x2400, 0x1800, 0x2000}));
        EXPECT_EQ(reading.values->areaSums, (std::array<uint32_t, 3>{0x89ABCDEFu, 0x0012F00Du, 0x00034567u}));
        EXPECT_EQ(reading.values->voiceAddress, 0x40100000u);
        EXPECT_EQ(reading.values->mapAddress, 0x40200000u);

        // Absent areas keep the complement of their masks and read back as absent.
        blocks = Written(mainOnlyLengths, mainOnlySums, seed);
        // Against its own values the main-only blocks match; against the three-area values no
        // length agrees: main 0x100 is not 0x2400, and the absent voice and map are not 0x1800 and
        // 0x2000.
        reading = ReadControlBlocks(blocks.checkCode, blocks.descriptor, mainOnlyLengths, mainOnlySums);
        EXPECT_EQ(reading.held, HeldPackage::ThisPackage);
        reading = ReadControlBlocks(blocks.checkCode, blocks.descriptor, kLengths, kSums);
        EXPECT_EQ(reading.held, HeldPackage::OtherPackage);
        EXPECT_EQ(reading.lengthAgrees, (std::array<bool, 3>{0, 0, 0}));
    }
}

// The device's pages after real updates: nothing, then one package, then
// another. The map's sum is the device's own only with the random block it
// keeps in its map area's first page.
TEST(ControlBlockReading, SimulatedDeviceBeforeAndAfterUpdates)
{
    EngineHarness harness("devices=1");
    const SimFirmware& device = harness.Firmware(0);
    // Reads the device's control pages against what a package would leave. The random block comes
    // from the caller when given, standing for a new load. Otherwise it is the first
    // kMapRandomBlockSize bytes of the device's map area; without a map it stays zeroed.
    const auto read = [&](const PackageSpec& contents, const MapRandomBlock* random) {
        const std::vector<uint8_t> payload = BuildPackagePayload(contents);
        const PackageHeader header = ParsePackageHeader(payload.data(), payload.size());
        MapRandomBlock block{};
        if (random) {
            block = *random;
        } else if (header.mapSize != kAreaAbsent) {
            const std::vector<uint8_t> first = FlashBytes(device, header.mapAddress, kMapRandomBlockSize);
            std::memcpy(block.data(), first.data(), block.size());
        }
        uint32_t lengths[3], sums[3];
        EXPECT_TRUE(ExpectedAreaValues(payload.data(), static_cast<uint32_t>(payload.size()), header, block, lengths,
                                       sums));
        const std::vector<uint8_t> check = FlashBytes(device, kFlashBase + kCheckCodePage * kPageSize, kPageSize);
        const std::vector<uint8_t> descriptor = FlashBytes(device, kFlashBase + kDescriptorPage * kPageSize, kPageSize);
        return ReadControlBlocks(check.data(), descriptor.data(), lengths, sums);
    };
    const PackageSpec three = ThreeAreaSpec(), mainOnly = MainOnlySpec();

    // Nothing installed yet: both control pages are erased, so no package is held.
    ControlBlockReading reading = read(three, nullptr);
    EXPECT_EQ(reading.held, HeldPackage::NoPackage);
    EXPECT_EQ(reading.checkCode, BlockState::Erased);
    EXPECT_EQ(reading.descriptor, BlockState::Erased);

    // After installing with map seed 5, the same package read with the random block the device
    // kept must match in full.
    ASSERT_TRUE(harness.Install(three, /*mapSeed=*/5));
    RunWorker(harness);
    ASSERT_TRUE(harness.Messages().empty()) << harness.Messages().front();
    EXPECT_EQ(read(three, nullptr).held, HeldPackage::ThisPackage);
    // The seed-6 block changes only the expected map sum, so only index 2 of sumAgrees turns
    // false.
    const MapRandomBlock loadedAgain = MakeMapRandomBlock(6);
    reading = read(three, &loadedAgain);
    EXPECT_EQ(reading.held, HeldPackage::OtherPackage) << "a new load's random block gives another map sum";
    EXPECT_EQ(reading.sumAgrees, (std::array<bool, 3>{1, 1, 0}));
    EXPECT_EQ(read(mainOnly, nullptr).held, HeldPackage::OtherPackage);

    ASSERT_TRUE(harness.Install(mainOnly));
    RunWorker(harness);
    ASSERT_TRUE(harness.Messages().empty()) << harness.Messages().front();
    EXPECT_EQ(read(mainOnly, nullptr).held, HeldPackage::ThisPackage);
    // Against the three-area package the device holds another one, yet the values still come from
    // flash: the main length read equals the main-only data size.
    reading = read(three, nullptr);
    EXPECT_EQ(reading.held, HeldPackage::OtherPackage);
    ASSERT_TRUE(reading.values);
    EXPECT_EQ(reading.values->areaLengths[0], mainOnly.main->data.size());
}

// A map starting at the payload's end lies outside it. ExpectedAreaValues returns false but still
// fills the map length as the map size plus the random block written ahead of the map data.
TEST(ExpectedAreaValues, MapOutsideThePayloadIsSaidSo)
{
    std::vector<uint8_t> payload = BuildPackagePayload(ThreeAreaSpec());
    PackageHeader header = ParsePackageHeader(payload.data(), payload.size());
    header.mapOffset = static_cast<uint32_t>(payload.size());
    uint32_t lengths[3], sums[3];
    EXPECT_FALSE(ExpectedAreaValues(payload.data(), static_cast<uint32_t>(payload.size()), header, MapRandomBlock{},
                                    lengths, sums));
    EXPECT_EQ(lengths[2], header.mapSize + kMapRandomBlockSize);
}

}  // namespace
