/*
 * Runs the parallel bench update. It starts a side-by-side bench run and, once that run is ready,
 * updates every found device at once through a live display, then reports each attempt. With
 * --json the display and the results are JSON lines; otherwise it prints a result table. The
 * bench's exit code is returned.
 */
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cli/json/JsonDeviceDisplay.h"
#include "cli/json/UpdateJson.h"
#include "cli/terminal/Bell.h"
#include "cli/terminal/ConsoleRedraw.h"
#include "cli/terminal/ParallelDisplay.h"
#include "cli/terminal/Results.h"
#include "cli/verbs/BenchOptions.h"
#include "cli/verbs/Commands.h"
#include "platform/InterruptGuard.h"
#include "wizard/BenchRun.h"

namespace {

void WriteResults(const std::vector<DeviceRun>& runs, bool timed)
{
    for (const DeviceRun& run : runs) {
        // Timed results carry their elapsed milliseconds and the full result; untimed ones,
        // written for a start that never got going, carry only the device, package, exit code and
        // attempt.
        const DeviceResult result = ResultOf(run);
        WriteResult(run.device, run.package, ExitCodeOf(run.outcome),
                    timed ? std::optional<uint32_t>(run.elapsedMs) : std::nullopt, timed ? &result : nullptr,
                    run.attempt);
    }
}

} // namespace

int RunParallelUpdateCommand(const CliOptions& options, RunContext& context, const PackagePlaces& places,
                             const std::string& lockPath)
{
    // The notice of an interrupt is printed through the display, so that
    // its rows stay whole below it.
    InterruptGuard guard(nullptr);
    Bell bell = TerminalBell(options.bell, context.clock);
    BenchRun bench(BenchKind::SideBySide, context, places, lockPath, BenchOptionsOf(options, guard, bell));
    const BenchStart start = bench.Start();
    if (start.kind != BenchStart::Kind::Ready) {
        context.prompter.ShowMessage(start.message);
        if (options.json)
            WriteResults(start.devices, false);
        return start.exitCode;
    }
    std::vector<std::string> locations;
    for (const DeviceRun& device : start.devices)
        locations.push_back(device.device.location);
    std::unique_ptr<DeviceDisplay> shown;
    if (options.json)
        shown = std::make_unique<JsonDeviceDisplay>(locations);
    else
        shown = std::make_unique<ParallelDisplay>(stderr, RedrawsInPlace(STDERR_FILENO) && !options.verbose, locations);
    // Blocks until every device's attempts are over; end.attempts may hold several attempts for
    // one device when retrying.
    const BenchEnd end = bench.UpdateSideBySide(*shown);
    if (options.json)
        WriteResults(end.attempts, true);
    else
        PrintResultTable(end.attempts);
    return end.exitCode;
}
