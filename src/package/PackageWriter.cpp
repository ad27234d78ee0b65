/*
 * Builds a package in memory in two stages. BuildPackagePayload reserves the header, places the
 * present areas in the order main, voice, map, and fills offsets, sizes, addresses and check bytes
 * before storing the header at the front. BuildPackageFile puts a key block in front of that
 * payload and scrambles the payload against it. The spec's test hooks run after the check bytes
 * are computed, so their edits are not reflected in the checks. WritePackageFile and
 * WritePackageBytes then put the bytes on disk.
 */
#include "package/PackageWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "package/Descramble.h"
#include "package/PackageChecks.h"
#include "device/FlashGeometry.h"
#include "platform/Random.h"
#include "platform/SystemPath.h"

namespace {

template <size_t N>
void SetText(char (&field)[N], const std::string& text)
{
    // Zeroing first leaves the unused tail zero. Text longer than the field is cut with no
    // terminator: a 5-byte version in the 4-byte field keeps its first 4 bytes.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

// Appends an area to the payload and fills its header fields.
void PlaceArea(const PackageArea& area, bool padToPages, std::vector<uint8_t>& payload, uint32_t& offset,
               uint32_t& size, uint32_t& address, char (&version)[4])
{
    // The offset counts from the start of the payload, header included, so the first area placed
    // starts at kPackageHeaderSize.
    offset = static_cast<uint32_t>(payload.size());
    size = static_cast<uint32_t>(area.data.size());
    address = area.address;
    SetText(version, area.version);
    payload.insert(payload.end(), area.data.begin(), area.data.end());
    // Pages are counted after the header: the update wants (length - 128) in
    // whole pages.
    if (padToPages) {
        const size_t body = payload.size() - kPackageHeaderSize;
        // The body after the header is rounded up with 0xFF: with 256-byte pages, a 300-byte body
        // grows to 512, adding 212 bytes. The size field still holds the area's own length.
        payload.resize(kPackageHeaderSize + (body + kPageSize - 1) / kPageSize * kPageSize, 0xFF);
    }
}

// The update checks the address order even for absent areas, so an absent
// area gets an address that keeps main < voice < map inside the window.
void ChooseAbsentAddresses(PackageHeader& h, const PackageSpec& contents)
{
    if (!contents.main)
        h.mainAddress = kAreaWindowStart;
    if (!contents.map)
        h.mapAddress = kFlashEnd - kSectorSize;
    if (!contents.voice)
        h.voiceAddress = h.mainAddress + (h.mapAddress - h.mainAddress) / 2;
}

} // namespace

KeyBlock MakeKeyBlock(uint32_t seed)
{
    Random random(seed);
    KeyBlock key;
    for (auto& byte : key)
        byte = static_cast<uint8_t>(random.Next());
    return key;
}

std::vector<uint8_t> BuildPackagePayload(const PackageSpec& contents)
{
    std::vector<uint8_t> payload(kPackageHeaderSize, 0);
    PackageHeader h;
    SetText(h.magic, contents.magic);
    SetText(h.updateTime, contents.updateTime);
    h.mapScrambleLength = contents.mapScrambleLength;
    // kAreaAbsent stays in the size of each area not placed below; PlaceArea overwrites it for the
    // present ones.
    h.mainSize = h.voiceSize = h.mapSize = kAreaAbsent;

    if (contents.main)
        PlaceArea(*contents.main, contents.padAreasToPages, payload, h.mainOffset, h.mainSize, h.mainAddress,
                  h.firmwareVersion);
    if (contents.voice)
        PlaceArea(*contents.voice, contents.padAreasToPages, payload, h.voiceOffset, h.voiceSize, h.voiceAddress,
                  h.voiceVersion);
    if (contents.map)
        PlaceArea(*contents.map, contents.padAreasToPages, payload, h.mapOffset, h.mapSize, h.mapAddress, h.dataVersion);
    // This runs after the areas are placed, because the voice address it picks depends on the
    // final main and map addresses.
    ChooseAbsentAddresses(h, contents);

    PackageCheckBytes checks = ComputeCheckBytes(payload.data(), payload.size(), h);
    h.mainCheck = checks.main;
    h.voiceCheck = checks.voice;
    h.mapCheck = checks.map;

    if (contents.editHeader)
        contents.editHeader(h);
    // The header is written over the zeroed first kPackageHeaderSize bytes that the payload
    // reserved when it was made.
    StorePackageHeader(h, payload.data());
    if (contents.editPayload)
        contents.editPayload(payload);
    return payload;
}

std::vector<uint8_t> BuildPackageFile(const PackageSpec& contents)
{
    KeyBlock key;
    if (contents.keyBlock) {
        key = *contents.keyBlock;
    } else {
        std::random_device device;
        // Without a given key block, a fresh system seed makes each file's scrambling differ. A
        // fixed seed passed to MakeKeyBlock gives the same block every time.
        key = MakeKeyBlock(device());
    }
    std::vector<uint8_t> file(key.begin(), key.end());
    std::vector<uint8_t> payload = BuildPackagePayload(contents);
    // Only the payload is scrambled; the key block stays plain at the front of the file.
    DescramblePackage(payload.data(), payload.size(), key.data());
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

bool WritePackageFile(const std::string& path, const PackageSpec& contents, std::string* error)
{
    return WritePackageBytes(path, BuildPackageFile(contents), error);
}

bool WritePackageBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error, bool* created)
{
    std::FILE* file = OpenFile(path, "wb");
    if (created)
        *created = file != nullptr;
    if (!file) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // errno is cleared so that a failure which sets no code is reported as EIO rather than as a
    // stale code.
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even when fwrite fell short, so the file is closed either way. A failed close,
    // such as a failed flush, also counts as not written.
    written = std::fclose(file) == 0 && written;
    if (!written && error)
        *error = std::strerror(errno != 0 ? errno : EIO);
    return written;
}
