/*
 * Keeps a link-time budget in ProgressState. PlanLinkEstimate sets the erase and block budgets and
 * records the total as the plan. TakeLinkEraseDone and TakeLinkBlockDone subtract finished work,
 * clamped at zero. LinkEstimateMs scales what is left by the elapsed time against the link time
 * done so far.
 */
#include "engine/LinkEstimate.h"

#include <algorithm>
#include <cstdint>

#include "engine/ProgressState.h"
#include "package/AreaLayout.h"

namespace {

// Erase command, read command and the handshake page's four reports.
constexpr uint32_t kEraseReports = 6;
// Write command and one page in four reports; as many again to read it back.
constexpr uint32_t kBlockReports = 5;
// Each control block costs one single-sector erase and one block write.
constexpr uint32_t kControlBlocks = 2;

// Subtraction that stops at zero, so overlong reports cannot wrap the budgets.
uint64_t Less(uint64_t from, uint64_t ms)
{
    return from > ms ? from - ms : 0;
}

}  // namespace

uint64_t LinkEraseMs(uint32_t sectors, uint32_t devices)
{
    // For 3 sectors on 2 devices: 2 * (6 * 1 + 3 * 34) = 216 ms.
    return uint64_t(devices) * (kEraseReports * kLinkReportMs + uint64_t(sectors) * kLinkEraseMsPerSector);
}

uint64_t LinkBlockMs(uint32_t devices, bool verify)
{
    // For 2 devices with verify: 2 * 5 * 1 * 2 = 20 ms.
    return uint64_t(devices) * kBlockReports * kLinkReportMs * (verify ? 2 : 1);
}

void PlanLinkEstimate(ProgressState& progress, const PackageLayout& layout, uint32_t devices)
{
    uint64_t erases = LinkEraseMs(1, devices) * kControlBlocks;
    for (const AreaLayout* area : {&layout.map, &layout.voice, &layout.main}) {
        if (area->present)
            erases += LinkEraseMs(area->sectorCount, devices);
    }
    progress.m_linkErasesLeftMs = erases;
    // The end command is one report to each device.
    progress.m_linkBlocksLeftMs = LinkBlockMs(devices, progress.m_verify) * kControlBlocks + devices * kLinkReportMs;
    // This must come after both budgets are set, because the amount done is later taken as this
    // plan minus what is left.
    progress.m_linkPlanMs = LinkLeftMs(progress);
}

void TakeLinkEraseDone(ProgressState& progress, uint64_t ms)
{
    progress.m_linkErasesLeftMs = Less(progress.m_linkErasesLeftMs, ms);
}

void TakeLinkBlockDone(ProgressState& progress, uint64_t ms)
{
    progress.m_linkBlocksLeftMs = Less(progress.m_linkBlocksLeftMs, ms);
}

uint64_t LinkLeftMs(const ProgressState& progress)
{
    const uint64_t steps = Less(progress.m_progressTotal, progress.m_progressCount);
    return steps * kLinkMsPerStep + progress.m_linkErasesLeftMs + progress.m_linkBlocksLeftMs;
}

uint32_t LinkEstimateMs(const ProgressState& progress, uint32_t elapsedMs)
{
    const uint64_t left = LinkLeftMs(progress);
    const uint64_t done = Less(progress.m_linkPlanMs, left);
    // At the start nothing is done and no time has elapsed, so the estimate is left * 2000 / 2000,
    // the link time itself. With a plan of 10000, 6000 left and 8000 elapsed, the estimate is 6000
    // * 10000 / 6000 = 10000.
    const uint64_t estimate = left * (uint64_t(elapsedMs) + kLinkPriorMs) / (done + kLinkPriorMs);
    // Clamped so that a huge estimate fits the 32-bit result.
    return static_cast<uint32_t>(std::min<uint64_t>(estimate, UINT32_MAX));
}
