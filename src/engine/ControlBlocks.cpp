/*
 * Builds the two control blocks. Random words are drawn first, each value is masked by XOR with
 * some of those words, and the block is stored little-endian. The reader undoes the masks with the
 * same word indices, so the indices used here and in Unmask must match.
 */
#include "engine/ControlBlocks.h"

#include "device/ByteOrder.h"

uint32_t DrawRandomWord(Random& random)
{
    const uint32_t high = static_cast<uint32_t>(random.Next());
    const uint32_t low = static_cast<uint32_t>(random.Next());
    // The first draw fills the upper half: 0x1234 then 0x0056 give 0x12340056.
    return high << 16 | low;
}

namespace {

void StoreWords(const uint32_t (&words)[kBlockWords], uint8_t block[kPageSize])
{
    for (uint32_t i = 0; i < kBlockWords; ++i)
        StoreLe32(block + 4 * i, words[i]);
}

}  // namespace

void BuildCheckCodeBlock(const uint32_t areaLengths[3], const uint32_t areaSums[3], Random& random,
                         uint8_t block[kPageSize])
{
    uint32_t w[kBlockWords];
    // The random words must exist before the masking below, which reads w[6] and w[7].
    for (uint32_t i = 4; i < 16; ++i)
        w[i] = DrawRandomWord(random);
    for (uint32_t i = 16; i < kBlockWords; ++i)
        w[i] = 0xFFFFFFFFu;
    // Main's values are not stored here; only voice (index 1) and map (index 2) are.
    w[0] = areaLengths[1] ^ w[7];
    w[1] = areaSums[1] ^ w[6];
    w[2] = areaLengths[2] ^ w[6];
    w[3] = areaSums[2] ^ w[7];
    StoreWords(w, block);
}

void BuildProgramDescriptorBlock(const uint32_t areaLengths[3], const uint32_t areaSums[3],
                                 const PackageHeader& header, Random& random, uint8_t block[kPageSize])
{
    uint32_t w[kBlockWords];
    for (uint32_t i = 10; i < kBlockWords; ++i)
        w[i] = DrawRandomWord(random);
    w[0] = PROGRAM_DESCRIPTOR_SIGNATURE;
    w[1] = 56;
    w[2] = 0x130000u;
    // The device starts its program here whatever the package's main address.
    w[3] = kAreaWindowStart;
    w[4] = kAreaWindowStart;
    w[5] = areaLengths[0];
    w[6] = 0x100003u;
    w[7] = areaSums[0];
    // Masking uses random words 10 to 15, so these two words must be set after the loop above has
    // filled them.
    w[8] = header.voiceAddress ^ w[10] ^ w[11] ^ w[14];
    w[9] = header.mapAddress ^ w[10] ^ w[12] ^ w[13] ^ w[15];
    StoreWords(w, block);
}
