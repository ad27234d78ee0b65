/*
 * Programs a package onto every device of a set. It checks the package, seeds the progress totals
 * and the time estimate, computes each area's length and sum, and writes the area table. It then
 * erases, writes and, when verifying, reads back the map, voice and main areas in that order. The
 * first failure ends the run, with its message already shown on the page. ProgressState carries
 * the counts, the remaining time and the start tick between these steps.
 */
#include "engine/AreaProgramming.h"

#include <string>

#include "engine/AreaValues.h"
#include "engine/LinkEstimate.h"
#include "engine/PageVerifier.h"
#include "engine/PageWriter.h"
#include "engine/ProgressPage.h"
#include "engine/ProgressState.h"
#include "hid/DeviceSet.h"
#include "package/AreaLayout.h"
#include "package/Package.h"
#include "package/PackageChecks.h"
#include "texts/UserTexts.h"
#include "package/PackageParser.h"
#include "platform/Diagnostics.h"
#include "device/FlashGeometry.h"

namespace {

// Progress counts one step per KiB of package data per device, and counts it again for the
// read-back when verifying.
constexpr uint32_t kStepBytes = 1024;
constexpr uint32_t kFixedEstimateSteps = 125;
constexpr uint32_t kWriteMsPerStep = 32;
constexpr uint32_t kEraseMsPerSector = 34;
// The start sector written in the area table for an area the package lacks.
constexpr uint16_t kAbsentSector = 0xFFFF;

// Shows the failure's message at once; it goes up as the run's.
RunFailure Fail(ProgressPage& page, const std::string& message, std::optional<DeviceFailure> device = std::nullopt)
{
    page.ShowMessage(message, device ? &*device : nullptr);
    return RunFailure{message, std::move(device)};
}

uint32_t DeviceCount(const DeviceSet& devices)
{
    // A zero or negative device count gives 0, so the products below never take a negative count
    // converted to unsigned.
    return devices.m_deviceCount > 0 ? static_cast<uint32_t>(devices.m_deviceCount) : 0;
}

uint16_t StartSector(const AreaLayout& area)
{
    return area.present ? static_cast<uint16_t>(area.firstSector) : kAbsentSector;
}

uint8_t BasePercent(const PackageLayout& layout)
{
    // Main always counts: with both map and voice present the result is 40 - 30 = 10, and with
    // main alone it is 30.
    const int present = 1 + (layout.voice.present ? 1 : 0) + (layout.map.present ? 1 : 0);
    return static_cast<uint8_t>(40 - 10 * present);
}

// The pages written end with the page the map data's last byte lies in; the
// loader sizes the image for that page and fills its tail with 0xFF. Anything
// smaller is refused rather than read past.
bool MapImageHoldsItsPages(const LoadedPackage& package, const AreaLayout& map)
{
    // A missing image fails as well; for example, 10 map pages need at least 2560 bytes of
    // capacity.
    return package.mapImage && uint64_t(map.pageCount) * kPageSize <= package.mapImageCapacity;
}

UpdatePhase PhaseOf(const AreaLayout& area)
{
    // Area 1 is the map, 2 the voice, and any other number main.
    return area.number == 1 ? UpdatePhase::AreaMap : area.number == 2 ? UpdatePhase::AreaVoice : UpdatePhase::AreaMain;
}

// "area 1 (map)" and the like, for the log.
std::string AreaName(int number)
{
    static const char* const kNames[] = {"map", "voice", "main program"};
    const std::string area = "area " + std::to_string(number);
    // Numbers outside 1 to 3 get the bare label, so the name table is never indexed out of range.
    return number >= 1 && number <= 3 ? area + " (" + kNames[number - 1] + ")" : area;
}

RunStatus ProgramArea(DeviceSet& devices, ProgressState& progress, ProgressPage& page, const AreaLayout& area,
                      const uint8_t* data)
{
    EnterPhase(progress, page, PhaseOf(area));
    DiagPrintf(devices.Log(), "Programming %s: sectors %u-%u, pages %u-%u\n", AreaName(area.number).c_str(),
               area.firstSector, area.firstSector + area.sectorCount - 1, area.firstPage,
               area.firstPage + area.pageCount - 1);
    // Percent, remaining time and labels are refreshed before the erase, so the page shows this
    // area's estimate while it erases.
    progress.m_nPos = ProgressPercent(progress);
    const uint32_t remainMs = ShownRemainMs(progress, devices.GetClock().TickCount());
    SetAreaText(progress, page, AreaLabel(devices.m_deviceCount, area.number));
    SetStatusText(progress, page, std::string(kStatusPrefix) + EraseEstimateText(remainMs), remainMs);
    PostProgressUpdate(progress, page, remainMs);

    if (auto erased = devices.EraseSectors(area.firstSector, area.sectorCount); !erased)
        return Fail(page, AreaEraseFailedMessage(area.number), erased.Failure());

    // Once erased, the erase's share leaves the estimate, clamped at zero; for example, 4 sectors
    // on 2 devices take off 4 * 2 * 34 = 272 ms.
    TakeLinkEraseDone(progress, LinkEraseMs(area.sectorCount, DeviceCount(devices)));
    const uint64_t eraseMs = uint64_t(area.sectorCount) * DeviceCount(devices) * kEraseMsPerSector;
    progress.m_nRemainMs =
        progress.m_nRemainMs < eraseMs ? 0 : static_cast<uint32_t>(progress.m_nRemainMs - eraseMs);

    if (auto written = WritePagesWithProgress(devices, progress, page, data, area.firstPage, area.pageCount);
        !written)
        return Fail(page, AreaWriteFailedMessage(area.number), written.Failure());
    if (!progress.m_verify)
        return {};
    if (auto same = VerifyPagesWithProgress(devices, progress, page, data, area.firstPage, area.pageCount,
                                            AreaName(area.number));
        !same) {
        // Only a mismatch gets the read-back message; a read that failed in any other way is
        // reported as a write failure.
        const bool differs = same.Failure().cause == FailureCause::Differs;
        return Fail(page, differs ? AreaReadBackDiffersMessage(area.number) : AreaWriteFailedMessage(area.number),
                    same.Failure());
    }
    return {};
}

}  // namespace

RunStatus ProgramAreas(DeviceSet& devices, const LoadedPackage& package, ProgressState& progress, ProgressPage& page,
                       uint32_t areaLengths[3], uint32_t areaSums[3])
{
    // Counts start at zero so that a failure below leaves no stale progress.
    progress.m_progressCount = 0;
    progress.m_progressTotal = 0;

    // The package is checked before any device is touched.
    const std::string failure = CheckPackage(package.data.get(), package.length, package.header);
    if (!failure.empty()) {
        DiagPrintf(devices.Log(), "ERROR: the package fails its checks: %s\n", failure.c_str());
        return Fail(page, failure);
    }

    const PackageHeader& header = package.header;
    const PackageLayout layout = LayoutOf(header);
    if (layout.map.present && !MapImageHoldsItsPages(package, layout.map)) {
        DiagPrintf(devices.Log(), "ERROR: the map image is smaller than the map's pages\n");
        return Fail(page, kMsgMapSizeBad);
    }

    // Only whole KiB past the header count, so a partial last KiB adds no step.
    const uint32_t dataSteps = (package.length - kPackageHeaderSize) / kStepBytes;
    progress.m_progressTotal = dataSteps * DeviceCount(devices);
    const uint32_t n = progress.m_progressTotal;
    // For example, 100 KiB on 2 devices gives n = 200, so the estimate is (200 + 125) * 32 + 50 *
    // 34 = 12100 ms, plus read time when verifying.
    progress.m_nRemainMs = (n + kFixedEstimateSteps) * kWriteMsPerStep + (n / 4) * kEraseMsPerSector;
    if (progress.m_verify)
        progress.m_nRemainMs += n * kReadMsPerStep;

    // Main gets a negated sum of words, while voice and map get sums of page checksums; the map's
    // values come from its image.
    ComputeAreaValues(package.data.get(), package.length, header, package.mapImage.get(), package.mapImageCapacity,
                      areaLengths, areaSums);

    // The map image is 256 bytes longer than the map data it carries.
    if (layout.map.present)
        progress.m_progressTotal =
            (package.length - kPackageHeaderSize + kMapRandomBlockSize) / kStepBytes * DeviceCount(devices);
    // Every step written is read back as well.
    if (progress.m_verify)
        progress.m_progressTotal *= 2;

    // The area table, holding each area's start sector or the absent mark, goes out before any
    // area is erased.
    EnterPhase(progress, page, UpdatePhase::AreaTable);
    // Its failure has no message of its own: the status line says the update failed.
    if (auto told = devices.WriteAreaInfo(StartSector(layout.main), StartSector(layout.voice), StartSector(layout.map));
        !told)
        return RunFailure{"", told.Failure()};

    progress.m_basePercent = BasePercent(layout);
    PlanLinkEstimate(progress, layout, DeviceCount(devices));
    // The estimate counts from here: the erases and writes to come.
    progress.m_programStartTick = devices.GetClock().TickCount();
    progress.m_programStarted = true;

    // The map goes first, then the voice, then main, which is always written; the first failing
    // area ends the run.
    if (layout.map.present) {
        if (auto map = ProgramArea(devices, progress, page, layout.map, package.mapImage.get()); !map)
            return map;
    }
    if (layout.voice.present) {
        // Voice and main data start at their header offsets in the payload, while the map is
        // written from its own image.
        if (auto voice = ProgramArea(devices, progress, page, layout.voice, package.data.get() + header.voiceOffset);
            !voice)
            return voice;
    }
    return ProgramArea(devices, progress, page, layout.main, package.data.get() + header.mainOffset);
}
