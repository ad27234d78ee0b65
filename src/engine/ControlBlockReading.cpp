/*
 * Reads the check-code and program descriptor blocks back as little-endian words and classifies
 * each one as Erased, Valid or NotValid. A block counts as valid only when its fixed words match
 * what the builder writes and its random words have bits 15 and 31 clear. ReadControlBlocks runs
 * both state checks first. Only when both blocks pass does Unmask undo the XOR masks and compare
 * each area's length and sum with the expected ones. The package is ThisPackage only when all six
 * values agree.
 */
#include "engine/ControlBlockReading.h"

#include "engine/ControlBlocks.h"
#include "device/ByteOrder.h"

namespace {

using Words = std::array<uint32_t, kBlockWords>;

// A random word is two draws of 0..32767: bits 15 and 31 are never set.
constexpr uint32_t kNeverSetInRandomWords = 0x80008000u;

Words WordsOf(const uint8_t block[kPageSize])
{
    // Left uninitialised because every one of the kBlockWords entries is filled below.
    Words words;
    for (uint32_t i = 0; i < kBlockWords; ++i)
        words[i] = LoadLe32(block + 4 * i);
    return words;
}

// Checked before anything else, so an erased block reports Erased rather than failing the
// fixed-word tests as NotValid.
bool AllErased(const Words& w)
{
    for (uint32_t word : w)
        if (word != 0xFFFFFFFFu)
            return false;
    return true;
}

// Checks the half-open range [first, end). An empty range passes.
bool RandomWords(const Words& w, uint32_t first, uint32_t end)
{
    for (uint32_t i = first; i < end; ++i)
        if (w[i] & kNeverSetInRandomWords)
            return false;
    return true;
}

BlockState CheckCodeState(const Words& w)
{
    if (AllErased(w))
        return BlockState::Erased;
    // The builder fills words 16 onward with 0xFFFFFFFF, so any other value there means the block
    // is not one it wrote.
    for (uint32_t i = 16; i < kBlockWords; ++i)
        if (w[i] != 0xFFFFFFFFu)
            return BlockState::NotValid;
    // Words 4 to 15 are the random draws. Words 0 to 3 hold masked values, which can take any bits
    // and so are not checked.
    return RandomWords(w, 4, 16) ? BlockState::Valid : BlockState::NotValid;
}

BlockState DescriptorState(const Words& w)
{
    if (AllErased(w))
        return BlockState::Erased;
    // Words 5, 7, 8 and 9 carry values rather than constants, so they are left out of this test.
    const bool fixedWords = w[0] == PROGRAM_DESCRIPTOR_SIGNATURE && w[1] == 56 && w[2] == 0x130000u &&
                            w[3] == kAreaWindowStart && w[4] == kAreaWindowStart && w[6] == 0x100003u;
    return fixedWords && RandomWords(w, 10, kBlockWords) ? BlockState::Valid : BlockState::NotValid;
}

// The masks are those BuildCheckCodeBlock and BuildProgramDescriptorBlock use.
ControlBlockValues Unmask(const Words& check, const Words& descriptor)
{
    ControlBlockValues v;
    // The main area's length and sum are stored plain in the descriptor, while voice and map are
    // XORed with check words 6 and 7. XOR with the same word restores them: a length of 0x100
    // stored with w[7] = 0x1234 reads 0x1334, and 0x1334 ^ 0x1234 gives 0x100.
    v.areaLengths = {descriptor[5], check[0] ^ check[7], check[2] ^ check[6]};
    v.areaSums = {descriptor[7], check[1] ^ check[6], check[3] ^ check[7]};
    v.voiceAddress = descriptor[8] ^ descriptor[10] ^ descriptor[11] ^ descriptor[14];
    v.mapAddress = descriptor[9] ^ descriptor[10] ^ descriptor[12] ^ descriptor[13] ^ descriptor[15];
    return v;
}

}  // namespace

ControlBlockReading ReadControlBlocks(const uint8_t checkCodeBlock[kPageSize], const uint8_t descriptorBlock[kPageSize],
                                     const uint32_t expectedLengths[3], const uint32_t expectedSums[3])
{
    const Words check = WordsOf(checkCodeBlock);
    const Words descriptor = WordsOf(descriptorBlock);
    ControlBlockReading reading;
    reading.checkCode = CheckCodeState(check);
    reading.descriptor = DescriptorState(descriptor);
    // When either block is not valid, values stays empty, the agree flags stay false and held
    // stays NoPackage.
    if (reading.checkCode != BlockState::Valid || reading.descriptor != BlockState::Valid)
        return reading;

    reading.values = Unmask(check, descriptor);
    bool all = true;
    for (int area = 0; area < 3; ++area) {
        reading.lengthAgrees[area] = reading.values->areaLengths[area] == expectedLengths[area];
        reading.sumAgrees[area] = reading.values->areaSums[area] == expectedSums[area];
        // A single mismatching length or sum makes the result OtherPackage.
        all = all && reading.lengthAgrees[area] && reading.sumAgrees[area];
    }
    reading.held = all ? HeldPackage::ThisPackage : HeldPackage::OtherPackage;
    return reading;
}
