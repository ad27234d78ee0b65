#pragma once
// What a face is shown of the device phase's progress: one event per change
// of the run's step, area line, status line or percent, each carrying all of
// them as they are then.

#include <cstdint>
#include <string>
#include <string_view>

struct ProgressEvent {
    enum class Change { Phase, Area, Status, Percent };
    Change change = Change::Percent;
    // The run's step by its stable name, in the order a successful run takes
    // them: "bootloader-check", "bootloader-refresh", "reset", "waiting",
    // "area-table", "area-map", "area-voice", "area-main", "check-code",
    // "descriptor", "end". Scripts read them in kt7-flash's --json lines.
    std::string_view phase = "bootloader-check";
    int percent = 0;          // the bar, 0 to 100
    uint32_t remainMs = 0;    // the estimate the status line shows
    std::string areaText;     // the device/area line (UTF-8)
    std::string statusText;   // the status line (UTF-8)
};

struct ProgressReport;

// The engine's report as the faces are shown it.
ProgressEvent ProgressEventOf(const ProgressReport& report);
