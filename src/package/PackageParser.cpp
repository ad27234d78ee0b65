/*
 * Builds a LoadedPackage from package bytes. AllocatePayload sizes the payload buffer from the
 * file length; the payload is then descrambled and its slack set to 0xFF. FinishPackageLoad parses
 * the header, composes the summary, builds the map image and runs the update's checks.
 * ParsePackageFile runs the whole chain on a file held in memory; the reader calls
 * AllocatePayload, FillPayloadSlack and FinishPackageLoad around its own streamed read.
 */
#include "package/PackageParser.h"

#include <cstring>

#include "package/Descramble.h"
#include "package/PackageBuffers.h"
#include "package/PackageChecks.h"
#include "texts/UserTexts.h"
#include "package/PackageSummary.h"
#include "device/FlashGeometry.h"
#include "platform/Sha256.h"

namespace {

constexpr uint32_t kPayloadSlack = 512;
constexpr uint32_t kMapImageSlack = 1024;

const char* CheckMapArea(const PackageHeader& h, uint32_t payloadLength)
{
    // Rejecting an address past kFlashEnd first keeps the subtraction below from wrapping.
    if (h.mapSize > kMaxPackageFileLength || h.mapAddress > kFlashEnd)
        return kMsgBadPackingInfo;
    if (h.mapSize + kMapRandomBlockSize > kFlashEnd - h.mapAddress)
        return kMsgMapPastFlash;
    // The map image is copied from the payload: its area must lie inside.
    if (uint64_t(h.mapOffset) + h.mapSize > payloadLength)
        return kMsgBadPackingInfo;
    return nullptr;
}

} // namespace

const char* CheckPackageFileLength(uint64_t fileLength)
{
    return fileLength > kMaxPackageFileLength ? kMsgPackageTooBig : nullptr;
}

const char* AllocatePayload(uint64_t fileLength, LoadedPackage* package, PackageAllocator allocator)
{
    if (const char* failure = CheckPackageFileLength(fileLength))
        return failure;
    // The buffer outgrows the payload by the key block plus 512 bytes, since the payload is the
    // file minus its key block.
    uint32_t capacity = static_cast<uint32_t>(fileLength) + kPayloadSlack;
    package->data = AllocatePackageBuffer(capacity, allocator);
    if (!package->data)
        return kMsgNoMemoryForPackage;
    package->capacity = capacity;
    package->length = 0;
    return nullptr;
}

void FillPayloadSlack(LoadedPackage* package)
{
    // This does nothing without a buffer or when the payload fills it exactly.
    if (package->data && package->length < package->capacity)
        std::memset(package->data.get() + package->length, 0xFF, package->capacity - package->length);
}

const char* FinishPackageLoad(LoadedPackage* p, const MapRandomBlock& random, PackageAllocator allocator)
{
    // The header is read from the descrambled payload, and a payload shorter than the header reads
    // its missing fields as 0.
    p->header = ParsePackageHeader(p->data.get(), p->length);
    p->summary = ComposePackageSummary(p->header);
    // An absent map gets no image and no map checks, and mapImage stays null.
    if (p->header.mapSize != kAreaAbsent) {
        if (const char* failure = CheckMapArea(p->header, p->length))
            return failure;
        // Room for the random block, the map data and the rest of the last
        // page the two touch; FillMapImage sets that rest to 0xFF.
        uint32_t capacity = p->header.mapSize + kMapImageSlack;
        // This goes through the same allocator as the payload, so an allocator built to fail also
        // fails here, with its own message.
        p->mapImage = AllocatePackageBuffer(capacity, allocator);
        if (!p->mapImage)
            return kMsgNoMemoryForMap;
        p->mapImageCapacity = capacity;
        FillMapImage(p->mapImage.get(), capacity, p->data.get(), p->length, p->header, random);
    }
    // The checks the update makes before it programs anything: a damaged
    // package is refused here, before any device is reset.
    return FirstFailedCheck(p->data.get(), p->length, p->header);
}

// The first kKeyBlockSize bytes of `file` are the key; the rest is the scrambled payload.
const char* ParsePackageFile(const uint8_t* file, size_t size, const MapRandomBlock& random, LoadedPackage* p,
                             PackageAllocator allocator)
{
    *p = LoadedPackage{};
    if (const char* failure = AllocatePayload(size, p, allocator))
        return failure;
    // Allocation comes first, so an oversized file is refused as too big before a short one is
    // caught here; the read-error message maps to kTooShort.
    if (size < kKeyBlockSize)
        return kMsgPackageReadError;
    p->length = static_cast<uint32_t>(size - kKeyBlockSize);
    std::memcpy(p->data.get(), file + kKeyBlockSize, p->length);
    // The file's own first bytes are passed as the descrambling key.
    DescramblePackage(p->data.get(), p->length, file);
    FillPayloadSlack(p);
    p->fileSize = size;
    // The hash covers the whole file as given, scrambled bytes and key included, the same bytes
    // the file reader fingerprints.
    p->sha256 = Sha256Hex(Sha256Of(file, size));
    return FinishPackageLoad(p, random, allocator);
}
