/*
 * Builds kt7-flash info's report of one package. InspectPackage loads a named file directly, or
 * else the package for the release a device probe reports, then records the summary, the first
 * failing check, the SHA-256 and whether the package is expected; Describe adds the header's text
 * fields and one entry per area present. The exit code is 0 only when the package loaded, passed
 * its checks and, when hashes were given, is one of them; otherwise it is the load-failure code.
 */
#include "wizard/PackageInfo.h"

#include <filesystem>
#include <system_error>

#include "hid/ReleaseProbe.h"
#include "package/AreaLayout.h"
#include "package/ExpectedPackage.h"
#include "package/LoadPackage.h"
#include "package/PackageChecks.h"
#include "package/PackageSummary.h"
#include "platform/SystemPath.h"
#include "wizard/ExitCodes.h"

namespace {

// Sector and page ranges are copied only when placed; otherwise they stay 0, because an unchecked
// header's addresses may lie outside flash.
PackageAreaInfo AreaInfo(const char* name, uint32_t address, uint32_t size, uint32_t offset, const AreaLayout& layout,
                         bool placed)
{
    PackageAreaInfo area;
    area.name = name;
    area.address = address;
    area.size = size;
    area.offset = offset;
    area.placed = placed;
    if (placed) {
        area.firstSector = layout.firstSector;
        area.sectorCount = layout.sectorCount;
        area.firstPage = layout.firstPage;
        area.pageCount = layout.pageCount;
    }
    return area;
}

void Describe(const PackageHeader& h, PackageInfo& info)
{
    const PackageSummaryFields fields = SummaryFieldsOf(h);
    info.solution = fields.solution;
    info.updateTime = fields.updateTime;
    info.softwareVersion = fields.softwareVersion;
    info.firmwareVersion = fields.firmwareVersion;
    info.voiceVersion = fields.voiceVersion;
    info.dataVersion = fields.dataVersion;
    const PackageLayout layout = LayoutOf(h);
    // Placement follows the checks, so checkFailure must be set before this is called. Areas are
    // pushed in the order map, voice, main, and any area the layout marks absent is skipped.
    const bool placed = info.checkFailure.empty();
    if (layout.map.present)
        info.areas.push_back(AreaInfo("map", h.mapAddress, h.mapSize, h.mapOffset, layout.map, placed));
    if (layout.voice.present)
        info.areas.push_back(AreaInfo("voice", h.voiceAddress, h.voiceSize, h.voiceOffset, layout.voice, placed));
    if (layout.main.present)
        info.areas.push_back(AreaInfo("main", h.mainAddress, h.mainSize, h.mainOffset, layout.main, placed));
}

} // namespace

PackageInfo InspectPackage(RunContext& context, const PackagePlaces& places, const std::optional<std::string>& file,
                           const std::vector<std::string>& expectedSha256)
{
    // When the path cannot be examined, is_directory reports false and the error goes into
    // `error`, so the path is loaded as a named file and any failure shows in the load.
    std::error_code error;
    // A named file is summarised without asking any device which name it wants.
    const bool namedFile = file && !std::filesystem::is_directory(PathFromUtf8(*file), error);
    PackageLoad load;
    if (namedFile) {
        load = LoadPackageFile(*file, context.clock.TickCount());
        load.path = *file;
    } else {
        // Without a device the generic package is the one to show.
        const ReleaseProbe probe = ProbeDeviceRelease(context.hid, context.clock);
        load = LoadPackage(places, probe.releaseText, context.clock.TickCount());
    }
    PackageInfo info;
    info.path = load.path;
    // A failed load returns at once with no summary, checks or areas, and with exit code 1.
    if (!load) {
        info.loadFailure = load.message;
        info.exitCode = ExitCodeOf(UpdateOutcome::PackageLoadFailed);
        return info;
    }
    const LoadedPackage& package = *load.package;
    info.summary = package.summary;
    info.checkFailure = CheckPackage(package.data.get(), package.length, package.header);
    info.sha256 = package.sha256;
    info.marked = IsMarkedKt7(package.header);
    info.passedOver = load.passedOver;
    Describe(package.header, info);
    if (!expectedSha256.empty()) {
        const PackageLoad expected = RefuseUnexpectedPackage(load, expectedSha256);
        info.expected = static_cast<bool>(expected);
        info.unexpectedMessage = expected.message;
    }
    // expected is nullopt when no hashes were given, and nullopt != false holds, so only an
    // explicit false makes the package unusable.
    const bool usable = info.checkFailure.empty() && info.expected != false;
    info.exitCode = ExitCodeOf(usable ? UpdateOutcome::Success : UpdateOutcome::PackageLoadFailed);
    return info;
}
