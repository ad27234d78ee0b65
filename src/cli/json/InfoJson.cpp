#include "cli/json/InfoJson.h"

#include "cli/json/UpdateJson.h"
#include "package/AreaLayout.h"
#include "package/PackageSummary.h"
#include "records/JsonText.h"

namespace {

using nlohmann::ordered_json;

// Sectors and pages only for a package that passed its checks: for any
// other the header's addresses may lie outside flash altogether.
ordered_json AreaJson(const char* name, uint32_t address, uint32_t size, uint32_t offset, const AreaLayout& layout,
                      bool placed)
{
    const auto placedOrNull = [placed](uint32_t value) { return placed ? ordered_json(value) : ordered_json(nullptr); };
    return {
        {"name", name},
        {"address", address},
        {"size", size},
        {"offset", offset},
        {"first_sector", placedOrNull(layout.firstSector)},
        {"sector_count", placedOrNull(layout.sectorCount)},
        {"first_page", placedOrNull(layout.firstPage)},
        {"page_count", placedOrNull(layout.pageCount)},
    };
}

} // namespace

std::string InfoJson(const std::string& path, const PackageHeader& h, const std::string& checkFailure,
                     const std::string& sha256, std::optional<bool> expected)
{
    const PackageSummaryFields fields = SummaryFieldsOf(h);
    const PackageLayout layout = LayoutOf(h);
    const bool placed = checkFailure.empty();
    // In programming order, as the update writes them.
    ordered_json areas = ordered_json::array();
    if (layout.map.present)
        areas.push_back(AreaJson("map", h.mapAddress, h.mapSize, h.mapOffset, layout.map, placed));
    if (layout.voice.present)
        areas.push_back(AreaJson("voice", h.voiceAddress, h.voiceSize, h.voiceOffset, layout.voice, placed));
    if (layout.main.present)
        areas.push_back(AreaJson("main", h.mainAddress, h.mainSize, h.mainOffset, layout.main, placed));

    const ordered_json info = {
        {"schema", kJsonSchemaVersion},
        {"package", path},
        {"solution", fields.solution},
        {"update_time", fields.updateTime},
        {"software_version", fields.softwareVersion},
        {"firmware_version", fields.firmwareVersion},
        {"voice_version", fields.voiceVersion},
        {"data_version", fields.dataVersion},
        {"areas", areas},
        {"check", TextOrNull(checkFailure.empty() ? std::nullopt : std::optional(checkFailure))},
        {"sha256", sha256},
        {"sha256_expected", expected ? ordered_json(*expected) : ordered_json(nullptr)},
    };
    return JsonText(info);
}

std::string InfoErrorJson(const std::string& path, const std::string& error)
{
    return JsonText({{"schema", kJsonSchemaVersion}, {"package", path}, {"error", error}});
}
