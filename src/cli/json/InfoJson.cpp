/*
 * Builds the JSON text that `info --json` prints. InfoJson turns a PackageInfo into one ordered
 * object whose "areas" array holds one AreaJson object per area. InfoErrorJson gives the short
 * object for a package that could not be loaded. Both start with the schema version and are
 * serialized through JsonText.
 */
#include "cli/json/InfoJson.h"

#include "cli/json/UpdateJson.h"
#include "records/JsonText.h"

namespace {

using nlohmann::ordered_json;

ordered_json AreaJson(const PackageAreaInfo& area)
{
    // Sector and page fields mean something only once the area is placed in flash. An unplaced
    // area reports null for all four, not a zero that could be read as sector 0.
    const auto placedOrNull = [&area](uint32_t value) {
        return area.placed ? ordered_json(value) : ordered_json(nullptr);
    };
    return {
        {"name", area.name},
        {"address", area.address},
        {"size", area.size},
        {"offset", area.offset},
        {"first_sector", placedOrNull(area.firstSector)},
        {"sector_count", placedOrNull(area.sectorCount)},
        {"first_page", placedOrNull(area.firstPage)},
        {"page_count", placedOrNull(area.pageCount)},
    };
}

} // namespace

std::string InfoJson(const PackageInfo& info)
{
    ordered_json areas = ordered_json::array();
    for (const PackageAreaInfo& area : info.areas)
        areas.push_back(AreaJson(area));
    const ordered_json object = {
        {"schema", kJsonSchemaVersion},
        {"package", info.path},
        {"solution", info.solution},
        {"update_time", info.updateTime},
        {"software_version", info.softwareVersion},
        {"firmware_version", info.firmwareVersion},
        {"voice_version", info.voiceVersion},
        {"data_version", info.dataVersion},
        {"areas", areas},
        {"check", TextOrNull(info.checkFailure.empty() ? std::nullopt : std::optional(info.checkFailure))},
        {"sha256", info.sha256},
        {"sha256_expected", info.expected ? ordered_json(*info.expected) : ordered_json(nullptr)},
    };
    return JsonText(object);
}

std::string InfoErrorJson(const std::string& path, const std::string& error)
{
    return JsonText({{"schema", kJsonSchemaVersion}, {"package", path}, {"error", error}});
}
