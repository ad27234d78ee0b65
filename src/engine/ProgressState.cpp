/*
 * Derives the progress percent and the time left to show from a run's ProgressState, and sends the
 * page a ProgressReport snapshot each time the phase, area text, status text or percent changes.
 * Each reporter stores its new value first and then snapshots, so the page gets that value
 * together with the rest of the state as it stands at that moment.
 */
#include "engine/ProgressState.h"

#include <algorithm>

#include "engine/LinkEstimate.h"
#include "engine/ProgressPage.h"

namespace {

ProgressReport Snapshot(const ProgressState& progress, ProgressReport::Change change, uint32_t remainMs)
{
    ProgressReport event;
    event.change = change;
    event.phase = progress.m_phase;
    // m_nPos is atomic, so it is read with load() like the page's own thread does.
    event.percent = progress.m_nPos.load();
    event.remainMs = remainMs;
    event.areaText = progress.m_areaText;
    event.statusText = progress.m_statusText;
    return event;
}

} // namespace

int ProgressPercent(const ProgressState& progress)
{
    // With nothing to count the work is done; never divide by zero.
    if (progress.m_progressTotal == 0)
        return 100;
    // A base above 100 is clamped; otherwise 100 - base would wrap around as an unsigned value.
    const uint32_t base = progress.m_basePercent > 100 ? 100 : progress.m_basePercent;
    const uint64_t span = 100 - base;
    // Example: base 20, count 512, total 1024 gives 20 + 80 * 512 / 1024 = 60. The 64-bit span
    // keeps span * count from overflowing.
    return static_cast<int>(base + span * progress.m_progressCount / progress.m_progressTotal);
}

uint32_t ShownRemainMs(const ProgressState& progress, uint32_t nowTick)
{
    if (!progress.m_programStarted || progress.m_linkPlanMs == 0)
        return progress.m_nRemainMs;
    // Unsigned difference: survives the tick counter wrapping once.
    return LinkEstimateMs(progress, nowTick - progress.m_programStartTick);
}

void EnterPhase(ProgressState& progress, ProgressPage& page, UpdatePhase phase)
{
    progress.m_phase = phase;
    page.OnProgress(Snapshot(progress, ProgressReport::Change::Phase, progress.m_nRemainMs));
}

void SetAreaText(ProgressState& progress, ProgressPage& page, const std::string& text)
{
    progress.m_areaText = text;
    page.OnProgress(Snapshot(progress, ProgressReport::Change::Area, progress.m_nRemainMs));
}

void SetStatusText(ProgressState& progress, ProgressPage& page, const std::string& text, uint32_t remainMs)
{
    progress.m_statusText = text;
    page.OnProgress(Snapshot(progress, ProgressReport::Change::Status, remainMs));
}

void PostProgressUpdate(ProgressState& progress, ProgressPage& page, uint32_t remainMs)
{
    page.OnProgress(Snapshot(progress, ProgressReport::Change::Percent, remainMs));
}

void TakePercentStep(ProgressState& progress, ProgressPage& page, uint32_t remainMs)
{
    // The first step reports the base percent, because the count is still at its starting value.
    progress.m_nPos = ProgressPercent(progress);
    PostProgressUpdate(progress, page, remainMs);
    // The count stops at the total, so steps taken after the end keep reporting 100.
    if (progress.m_progressCount < progress.m_progressTotal)
        ++progress.m_progressCount;
}
