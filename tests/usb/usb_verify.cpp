// kt7-usb-verify: checks, on the host, the flash images that devices in the
// USB guest ended with against the package they were updated from.
//
//   kt7-usb-verify PACKAGE [--bootloader FILE] IMAGE...
//   kt7-usb-verify --blank IMAGE...
//
// Updated: every area at its address (the map image's random block is taken
// from the flash itself and the rest rebuilt from it), the program descriptor
// block at page 128 and the check-code block at page 160 with their masked
// words undone, and with --bootloader the padded image from page 0.
// Blank: the image is still erased (0xFF) throughout.
// Prints one line per finding; exit 0 when every image passed.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hid/Protocol.h"
#include "package/PackageParser.h"
#include "device/FlashGeometry.h"

namespace {

// Expected value of word 0 of the descriptor page.
constexpr uint32_t kDescriptorSignature = 0x86017618u;

using Bytes = std::vector<uint8_t>;

// False only when the file can't be opened; an empty file gives empty bytes.
bool ReadFile(const std::string& path, Bytes* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Collects the findings for one flash image: each Fail prints a line and clears the pass flag, and
// checking goes on, so one image can report several findings. m_flash is a reference, so the bytes
// must outlive the check, as main's loop variable does.
class ImageCheck {
public:
    ImageCheck(std::string name, const Bytes& flash) : m_name(std::move(name)), m_flash(flash) {}

    bool Passed() const { return m_passed; }

    void Fail(const std::string& what)
    {
        std::printf("verify: %s: FAIL %s\n", m_name.c_str(), what.c_str());
        m_passed = false;
    }

    // Little-endian word `word` of page `page`: page 2, word 3 reads the four bytes at offset 2 *
    // kPageSize + 12.
    uint32_t Word(uint32_t page, uint32_t word) const { return LoadLe32(&m_flash[page * kPageSize + word * 4]); }

    void ExpectWord(const char* what, uint32_t actual, uint32_t expected)
    {
        if (actual != expected) {
            char text[160];
            std::snprintf(text, sizeof text, "%s is 0x%08x, expected 0x%08x", what, actual, expected);
            Fail(text);
        }
    }

    // `length` bytes of `data` at window address `address`.
    void ExpectBytes(const char* what, uint32_t address, const uint8_t* data, size_t length)
    {
        // Window addresses start at kFlashBase; a range starting below it or ending past the image
        // fails without any comparison.
        if (address < kFlashBase || address - kFlashBase + length > m_flash.size()) {
            Fail(std::string(what) + " lies outside the flash window");
            return;
        }
        const uint8_t* at = &m_flash[address - kFlashBase];
        // Only the first differing byte is reported, with its window address.
        for (size_t i = 0; i < length; ++i) {
            if (at[i] != data[i]) {
                char text[160];
                std::snprintf(text, sizeof text, "%s differs at 0x%08zx (flash 0x%02x, expected 0x%02x)", what,
                              address + i, at[i], data[i]);
                Fail(text);
                return;
            }
        }
    }

    void ExpectBlank()
    {
        // Reports the first byte that is not 0xFF, as a window address.
        for (size_t i = 0; i < m_flash.size(); ++i) {
            if (m_flash[i] != 0xFF) {
                char text[96];
                std::snprintf(text, sizeof text, "written at 0x%08zx", kFlashBase + i);
                Fail(text);
                return;
            }
        }
    }

    const Bytes& Flash() const { return m_flash; }

private:
    std::string m_name;
    const Bytes& m_flash;
    bool m_passed = true;
};

bool Present(uint32_t size)
{
    return size != kAreaAbsent;
}

// Adds HidChecksum over whole pages, so `length` must be a multiple of kPageSize; callers round up
// first, and the sum wraps modulo 2^32.
uint32_t ChunkSums(const uint8_t* data, uint32_t length)
{
    uint32_t sum = 0;
    for (uint32_t done = 0; done < length; done += kPageSize)
        sum += HidChecksum(data + done, kPageSize);
    return sum;
}

void CheckUpdated(ImageCheck& check, const LoadedPackage& package)
{
    const PackageHeader& h = package.header;
    const uint8_t* payload = package.data.get();

    // Whole pages only: a tail shorter than a page is not written.
    const uint32_t mainBytes = h.mainSize / kPageSize * kPageSize;
    check.ExpectBytes("main program", h.mainAddress, payload + h.mainOffset, mainBytes);
    if (Present(h.voiceSize))
        check.ExpectBytes("voice data", h.voiceAddress, payload + h.voiceOffset, h.voiceSize / kPageSize * kPageSize);

    // An absent area keeps kAreaAbsent as both its expected length and its expected sum, which the
    // check-code words must then hold.
    uint32_t mapLength = kAreaAbsent, mapSum = kAreaAbsent;
    if (Present(h.mapSize)) {
        // The random block is whatever the run drew; everything else follows from it.
        MapRandomBlock random;
        // The bytes at the map's start in flash are the random block the run drew, so copying them
        // back lets FillMapImage rebuild the same image.
        const size_t at = h.mapAddress - kFlashBase;
        std::memcpy(random.data(), &check.Flash()[at], random.size());
        PackageHeader header = h;
        mapLength = h.mapSize + kMapRandomBlockSize;
        // Sums run over whole pages of the image (0xFF past its end); the
        // writes stop at the last whole page of map data.
        Bytes image((mapLength + kPageSize - 1) / kPageSize * kPageSize);
        // If the map can't be rebuilt, the descriptor and check-code checks are skipped too.
        if (!FillMapImage(image.data(), image.size(), payload, package.length, header, random)) {
            check.Fail("the package's map can't be rebuilt");
            return;
        }
        // mapSize / kPageSize whole pages plus one: a map of 10 or 10.5 pages is compared over 11
        // pages of the rebuilt image.
        const uint32_t pagesWritten = h.mapSize / kPageSize + 1;
        check.ExpectBytes("map image", h.mapAddress, image.data(), pagesWritten * kPageSize);
        // The map sum covers the rounded-up image, 0xFF padding included.
        mapSum = ChunkSums(image.data(), static_cast<uint32_t>(image.size()));
    }

    uint32_t mainWordSum = 0;
    // Sums the main area as whole little-endian words, ignoring 1 to 3 trailing bytes, modulo
    // 2^32. The descriptor holds the negation, so the words plus the stored value total zero.
    for (uint32_t i = 0; i + 4 <= h.mainSize; i += 4)
        mainWordSum += LoadLe32(payload + h.mainOffset + i);
    uint32_t voiceLength = kAreaAbsent, voiceSum = kAreaAbsent;
    if (Present(h.voiceSize)) {
        voiceLength = h.voiceSize;
        // Unlike the compared bytes, the voice sum also covers a last partial page, rounded up to
        // whole pages.
        voiceSum = ChunkSums(payload + h.voiceOffset, (h.voiceSize + kPageSize - 1) / kPageSize * kPageSize);
    }

    // Words 0 to 7 of the descriptor page are compared as they are; the voice and map addresses
    // are stored masked, and XOR of the listed words recovers each one.
    const uint32_t d = kDescriptorPage;
    check.ExpectWord("descriptor signature", check.Word(d, 0), kDescriptorSignature);
    check.ExpectWord("descriptor word 1", check.Word(d, 1), 56);
    check.ExpectWord("descriptor word 2", check.Word(d, 2), 0x130000);
    check.ExpectWord("descriptor word 3", check.Word(d, 3), kAreaWindowStart);
    check.ExpectWord("descriptor word 4", check.Word(d, 4), kAreaWindowStart);
    check.ExpectWord("descriptor main size", check.Word(d, 5), h.mainSize);
    check.ExpectWord("descriptor word 6", check.Word(d, 6), 0x100003);
    check.ExpectWord("descriptor main sum", check.Word(d, 7), 0u - mainWordSum);
    check.ExpectWord("descriptor voice address",
                     check.Word(d, 8) ^ check.Word(d, 10) ^ check.Word(d, 11) ^ check.Word(d, 14), h.voiceAddress);
    check.ExpectWord("descriptor map address",
                     check.Word(d, 9) ^ check.Word(d, 10) ^ check.Word(d, 12) ^ check.Word(d, 13) ^ check.Word(d, 15),
                     h.mapAddress);

    // Each check-code value is XORed with word 6 or word 7, so undoing it takes the same pair;
    // words 16 to 63 must stay all ones.
    const uint32_t c = kCheckCodePage;
    check.ExpectWord("check-code voice size", check.Word(c, 0) ^ check.Word(c, 7), voiceLength);
    check.ExpectWord("check-code voice sum", check.Word(c, 1) ^ check.Word(c, 6), voiceSum);
    check.ExpectWord("check-code map length", check.Word(c, 2) ^ check.Word(c, 6), mapLength);
    check.ExpectWord("check-code map sum", check.Word(c, 3) ^ check.Word(c, 7), mapSum);
    for (uint32_t word = 16; word < 64; ++word)
        check.ExpectWord("check-code filler", check.Word(c, word), 0xFFFFFFFFu);
}

// Exit code 2 marks bad arguments, as opposed to 1 for a failed check.
int Usage()
{
    std::fprintf(stderr, "usage: kt7-usb-verify PACKAGE [--bootloader FILE] IMAGE...\n"
                         "       kt7-usb-verify --blank IMAGE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    int next = 1;
    // The first argument is either --blank or the package path.
    const bool blank = std::strcmp(argv[next], "--blank") == 0;
    LoadedPackage package;
    Bytes bootloader;
    bool withBootloader = false;
    if (blank) {
        ++next;
    } else {
        Bytes file;
        if (!ReadFile(argv[next], &file)) {
            std::printf("verify: FAIL can't read %s\n", argv[next]);
            return 1;
        }
        // The map checks rebuild the image from each flash's own random block, not the block
        // passed here.
        if (const char* failure = ParsePackageFile(file.data(), file.size(), MapRandomBlock{}, &package)) {
            std::printf("verify: FAIL the package doesn't load: %s\n", failure);
            return 1;
        }
        ++next;
        // --bootloader is recognised only right after the package and only with a file after it;
        // otherwise it is taken as an image path.
        if (next + 1 < argc && std::strcmp(argv[next], "--bootloader") == 0) {
            if (!ReadFile(argv[next + 1], &bootloader)) {
                std::printf("verify: FAIL can't read %s\n", argv[next + 1]);
                return 1;
            }
            // Padded with 0xFF to whole pages, since the image from page 0 is compared over whole
            // pages.
            bootloader.resize((bootloader.size() + kPageSize - 1) / kPageSize * kPageSize, 0xFF);
            withBootloader = true;
            next += 2;
        }
    }
    if (next >= argc)
        return Usage();

    bool passed = true;
    for (int i = next; i < argc; ++i) {
        Bytes flash;
        // Each image must be exactly kFlashSize bytes; an unreadable file or one of any other size
        // counts as failed, and the remaining images are still checked.
        if (!ReadFile(argv[i], &flash) || flash.size() != kFlashSize) {
            std::printf("verify: %s: FAIL not a whole flash image\n", argv[i]);
            passed = false;
            continue;
        }
        ImageCheck check(argv[i], flash);
        if (blank) {
            check.ExpectBlank();
        } else {
            CheckUpdated(check, package);
            if (withBootloader)
                check.ExpectBytes("boot loader", kFlashBase, bootloader.data(), bootloader.size());
        }
        std::printf("verify: %s: %s\n", argv[i], check.Passed() ? "OK" : "FAILED");
        // The exit code is 0 only when every image passed.
        passed = passed && check.Passed();
    }
    return passed ? 0 : 1;
}
