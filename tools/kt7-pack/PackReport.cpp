/*
 * Builds the summary printed after a successful pack: the written path and its byte count, the
 * SHA-256 of the whole file, a heading, and one row per present area. Each row is filled from the
 * header's address, size and version fields and from the sector and page ranges that LayoutOf
 * derives from that header.
 */
#include "PackReport.h"

#include <cstdio>
#include <cstring>

#include "PackTexts.h"
#include "package/AreaLayout.h"
#include "platform/Sha256.h"

namespace {

std::string Range(uint32_t first, uint32_t count)
{
    // A single number when the count is 0 or 1: (3, 1) gives "3" and (3, 4) gives "3-6".
    return count <= 1 ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(first + count - 1);
}

std::string Version(const char (&field)[4])
{
    // The field need not end in a NUL; strnlen stops at 4, so a full "1.20" gives "1.20" and "V1"
    // followed by NULs gives "V1".
    return std::string(field, strnlen(field, sizeof field));
}

std::string Row(const char* name, uint32_t address, uint32_t size, const AreaLayout& layout, const std::string& version)
{
    char line[160];
    // The field widths line up the columns with kPackReportHeading.
    std::snprintf(line, sizeof line, "%-6s 0x%08X %7u  %-8s %-11s %s", name, address, size,
                  Range(layout.firstSector, layout.sectorCount).c_str(), Range(layout.firstPage, layout.pageCount).c_str(),
                  version.c_str());
    std::string row = line;
    row.erase(row.find_last_not_of(' ') + 1);  // no version, no trailing blanks
    return row + "\n";
}

}  // namespace

std::string PackReport(const std::string& path, const std::vector<uint8_t>& file, const PackageHeader& h)
{
    std::string report = PackWroteText(path, file.size()) + "\n";
    report += PackSha256Text(Sha256Hex(Sha256Of(file.data(), file.size()))) + "\n";
    report += std::string(kPackReportHeading) + "\n";
    const PackageLayout layout = LayoutOf(h);
    // In flash order; the map's bytes are its data, its pages hold the random block too.
    if (layout.main.present)
        report += Row("main", h.mainAddress, h.mainSize, layout.main, Version(h.firmwareVersion));
    if (layout.voice.present)
        report += Row("voice", h.voiceAddress, h.voiceSize, layout.voice, Version(h.voiceVersion));
    if (layout.map.present)
        report += Row("map", h.mapAddress, h.mapSize, layout.map, Version(h.dataVersion));
    return report;
}
