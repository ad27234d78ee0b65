/*
 * Rebuilds the map area as the device would hold it, combining the map with the device's own
 * random block and padding to whole pages. It then computes the expected lengths and sums from the
 * payload and that image.
 */
#include "engine/ExpectedAreaValues.h"

#include <new>

#include "engine/AreaValues.h"
#include "device/FlashGeometry.h"

std::vector<uint8_t> ExpectedMapImage(const uint8_t* payload, uint32_t payloadLength, const PackageHeader& header,
                                      const MapRandomBlock& deviceRandomBlock)
{
    const bool mapPresent = header.mapSize != kAreaAbsent;
    // Returns an empty image when the map is absent, the payload is null, or the map runs past the
    // payload. The 64-bit sum keeps a large offset plus size from wrapping.
    if (!mapPresent || !payload || uint64_t(header.mapOffset) + header.mapSize > payloadLength)
        return {};
    // The image is the map plus the random block, rounded up to whole pages, so 300 bytes becomes
    // 512.
    const uint64_t imageLength = uint64_t(header.mapSize) + kMapRandomBlockSize;
    std::vector<uint8_t> image;
    // A failed allocation yields an empty image instead of an exception.
    try {
        image.resize((imageLength + kPageSize - 1) / kPageSize * kPageSize);
    } catch (const std::bad_alloc&) {
        return {};
    }
    PackageHeader clipped = header;  // the image clips the scramble length to the map's
    if (!FillMapImage(image.data(), image.size(), payload, payloadLength, clipped, deviceRandomBlock))
        return {};
    return image;
}

bool ExpectedAreaValues(const uint8_t* payload, uint32_t payloadLength, const PackageHeader& header,
                        const MapRandomBlock& deviceRandomBlock, uint32_t areaLengths[3], uint32_t areaSums[3])
{
    const std::vector<uint8_t> image = ExpectedMapImage(payload, payloadLength, header, deviceRandomBlock);
    // An empty image is passed as null, so the map's values come out without it.
    ComputeAreaValues(payload, payloadLength, header, image.empty() ? nullptr : image.data(),
                      static_cast<uint32_t>(image.size()), areaLengths, areaSums);
    // Returns false only when the map is present but its image could not be built. The lengths and
    // sums are still filled in that case.
    return !image.empty() || header.mapSize == kAreaAbsent;
}
