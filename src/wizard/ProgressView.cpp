/*
 * Turns the engine's ProgressReport into the ProgressEvent the faces show. Percent, remaining time
 * and both text lines are copied as they are, while the phase and the kind of change are mapped
 * onto the view's stable step names and its own enum.
 */
#include "wizard/ProgressView.h"

#include "engine/ProgressPage.h"

namespace {

// These names appear in --json lines, so each must stay as it is; a value the switch does not list
// gives "unknown".
std::string_view StepName(UpdatePhase phase)
{
    switch (phase) {
    case UpdatePhase::BootloaderCheck:
        return "bootloader-check";
    case UpdatePhase::BootloaderRefresh:
        return "bootloader-refresh";
    case UpdatePhase::Reset:
        return "reset";
    case UpdatePhase::Waiting:
        return "waiting";
    case UpdatePhase::AreaTable:
        return "area-table";
    case UpdatePhase::AreaMap:
        return "area-map";
    case UpdatePhase::AreaVoice:
        return "area-voice";
    case UpdatePhase::AreaMain:
        return "area-main";
    case UpdatePhase::CheckCode:
        return "check-code";
    case UpdatePhase::Descriptor:
        return "descriptor";
    case UpdatePhase::End:
        return "end";
    }
    return "unknown";
}

ProgressEvent::Change ChangeOf(ProgressReport::Change change)
{
    switch (change) {
    case ProgressReport::Change::Phase:
        return ProgressEvent::Change::Phase;
    case ProgressReport::Change::Area:
        return ProgressEvent::Change::Area;
    case ProgressReport::Change::Status:
        return ProgressEvent::Change::Status;
    case ProgressReport::Change::Percent:
        return ProgressEvent::Change::Percent;
    }
    // A change the switch does not list falls back to Percent, which is also the event's default.
    return ProgressEvent::Change::Percent;
}

} // namespace

ProgressEvent ProgressEventOf(const ProgressReport& report)
{
    ProgressEvent event;
    event.change = ChangeOf(report.change);
    event.phase = StepName(report.phase);
    event.percent = report.percent;
    event.remainMs = report.remainMs;
    event.areaText = report.areaText;
    event.statusText = report.statusText;
    return event;
}
