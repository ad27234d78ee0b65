#include "cli/terminal/Results.h"

#include <algorithm>
#include <cstdio>

#include "cli/terminal/ConsoleColumns.h"
#include "texts/DisplayWidth.h"
#include "texts/FittedTable.h"
#include "texts/UserTexts.h"
#include "wizard/AttachedDevices.h"
#include "wizard/ExitCodes.h"

std::string DeviceResultLine(const DeviceResult& result)
{
    // The location, not the path: the path is the one from before the reset.
    const DeviceView device = ViewOf(result.device);
    const std::string line = DeviceResultHeadText(device.where, device.serial, device.release);
    switch (result.kind) {
    case DeviceResultKind::Updated:
        return line + kResultUpdated;
    case DeviceResultKind::Failed:
        return line + FailedBecauseText(result.message);
    case DeviceResultKind::Stopped:
        return line + StoppedByText(result.cause);
    }
    return line;
}

namespace {

// A message box's lines on one line of the table.
std::string OnOneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        if (c == '\r')
            continue;
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

// Columns of a failure's message worth the other columns' width: its first
// clause, "区域2数据写入失败", and the mark of a cut.
constexpr int kMessageWanted = 2 + 18;

enum ColumnIndex { kLocation, kSerial, kRelease, kPackage, kResult, kTime, kAttempt };

// What a dealer reads off the bench: where the device is, which one it is,
// what it got and how that went. On a terminal the package column says what
// tells the packages apart ("通用", "0100"). A failure's message is what the
// dealer acts on: for it to keep its first clause the gaps narrow, the
// package column gives up width, and at last the package and time columns
// are left out (the records keep both); the location and the serial number,
// which tells devices apart by its end, stay whole.
TableLayout Layout(bool attempts)
{
    TableLayout layout{{
                           {kTableLocation, 16},
                           {kTableSerial, 20},
                           {kTableRelease, 6},
                           {kTablePackage, 16},
                           {kTableResult},
                           {kTableTime, 12, true},
                       },
                       2,
                       kResult,
                       DisplayWidth(kFailedResultText) + kMessageWanted,
                       {kPackage},
                       1,
                       {kPackage, kTime}};
    if (attempts)
        layout.columns.push_back({kTableAttempt, 4, true});
    return layout;
}

} // namespace

std::vector<std::string> ResultTableLines(const std::vector<DeviceRun>& runs, int columns)
{
    bool retried = false;
    std::vector<std::vector<std::string>> rows;
    for (const DeviceRun& run : runs) {
        // The message the user was shown; where and why (the cause) is in the log.
        std::string result = run.started          ? ResultText(ExitCodeOf(run.outcome))
                             : run.message.empty() ? std::string(kNotStartedAfterStop)
                                                   : run.message;
        if (run.started && run.outcome != UpdateOutcome::Success && !run.message.empty())
            result += "  " + OnOneLine(run.message);
        const DeviceView device = ViewOf(run.device);
        rows.push_back({device.location, device.serial.empty() ? "-" : device.serial, device.release,
                        columns > 0 ? PackageColumnText(run.package) : run.package, result,
                        run.started ? DurationText(run.elapsedMs) : "-", std::to_string(run.attempt)});
        retried = retried || run.attempt > 1;
    }
    const std::string table = FitTable(Layout(retried), std::move(rows), columns);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = table.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(table.substr(start, end - start));
    return lines;
}

std::string ResultCountLine(const std::vector<DeviceRun>& runs)
{
    int updated = 0;
    int failed = 0;
    int notStarted = 0;
    int attempts = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        attempts += runs[i].started ? 1 : 0;
        // A device ends as its last attempt did.
        if (i + 1 < runs.size() && runs[i + 1].attempt > 1)
            continue;
        if (!runs[i].started)
            ++notStarted;
        else if (runs[i].outcome == UpdateOutcome::Success)
            ++updated;
        else
            ++failed;
    }
    return DevicesCountText(updated, failed, notStarted, attempts);
}

void PrintResultTable(const std::vector<DeviceRun>& runs)
{
    for (const std::string& line : ResultTableLines(runs, ConsoleColumns(fileno(stdout))))
        std::printf("%s\n", line.c_str());
    std::printf("%s\n", ResultCountLine(runs).c_str());
}
