#include "PackPlacement.h"

#include <cstdio>
#include <vector>

#include "PackTexts.h"
#include "device/FlashGeometry.h"

namespace {

struct PlacedArea {
    const char* option;
    uint64_t start;  // flash address
    uint64_t end;    // first address past its bytes
};

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

// "--main (0x40010000-0x40010FFF)"
std::string Span(const PlacedArea& area)
{
    return PackSpanText(area.option, Hex(area.start), Hex(area.end - 1));
}

// Sectors are counted from address 0 here; only their boundaries matter.
uint64_t FirstSector(const PlacedArea& area)
{
    return area.start / kSectorSize;
}

uint64_t LastSector(const PlacedArea& area)
{
    return (area.end - 1) / kSectorSize;
}

// The present areas in the update's address order. An empty area still takes
// a byte, so that it has a place to compare; the update refuses it anyway.
std::vector<PlacedArea> Placed(const PackageSpec& contents)
{
    std::vector<PlacedArea> areas;
    const auto add = [&](const char* option, const std::optional<PackageArea>& area, uint64_t extra) {
        if (area) {
            const uint64_t length = area->data.size() + extra;
            areas.push_back({option, area->address, uint64_t(area->address) + (length ? length : 1)});
        }
    };
    add("--main", contents.main, 0);
    add("--voice", contents.voice, 0);
    add("--map", contents.map, kMapRandomBlockSize);  // the random block goes in front of the map data
    return areas;
}

std::optional<std::string> OwnPlaceProblem(const PlacedArea& area)
{
    if (area.start < kAreaWindowStart)
        return PackBelowWindowText(area.option, Hex(area.start), Hex(kAreaWindowStart));
    if (area.start % kPageSize != 0)
        return PackNotOnPageText(area.option, Hex(area.start), Hex(area.start / kPageSize * kPageSize));
    if (area.end > kFlashEnd)
        return PackPastFlashText(Span(area), Hex(kFlashEnd), std::string(area.option) == "--map");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> AreaPlacementProblem(const PackageSpec& contents)
{
    const std::vector<PlacedArea> areas = Placed(contents);
    for (const PlacedArea& area : areas)
        if (std::optional<std::string> problem = OwnPlaceProblem(area))
            return problem;
    for (size_t i = 0; i + 1 < areas.size(); ++i) {
        const PlacedArea& low = areas[i];
        const PlacedArea& high = areas[i + 1];
        if (high.start <= low.start)
            return PackOutOfOrderText(high.option, Hex(high.start), low.option, Hex(low.start));
        if (high.start < low.end)
            return PackOverlapText(Span(low), Span(high));
        if (FirstSector(high) <= LastSector(low))
            return PackShareSectorText(Span(low), Span(high), Hex(FirstSector(high) * kSectorSize));
    }
    return std::nullopt;
}
