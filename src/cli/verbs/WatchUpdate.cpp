/*
 * Runs the watch bench. After a ready start it keeps updating devices as they are plugged in,
 * through a redrawn display, until interrupted. It then prints a result table if any attempt was
 * made and returns the bench's exit code.
 */
#include <unistd.h>

#include "cli/terminal/Bell.h"
#include "cli/terminal/ConsoleRedraw.h"
#include "cli/terminal/Results.h"
#include "cli/terminal/WatchDisplay.h"
#include "cli/verbs/BenchOptions.h"
#include "cli/verbs/Commands.h"
#include "platform/InterruptGuard.h"
#include "wizard/BenchRun.h"

int RunWatchUpdateCommand(const CliOptions& options, RunContext& context, const PackagePlaces& places,
                          const std::string& lockPath)
{
    // The watch tells of an interrupt itself: ending at once when no device
    // is being updated needs no notice.
    InterruptGuard guard(nullptr);
    Bell bell = TerminalBell(options.bell, context.clock);
    BenchRun bench(BenchKind::Watch, context, places, lockPath, BenchOptionsOf(options, guard, bell));
    const BenchStart start = bench.Start();
    if (start.kind != BenchStart::Kind::Ready) {
        context.prompter.ShowMessage(start.message);
        return start.exitCode;
    }
    WatchDisplay display(stderr, RedrawsInPlace(STDERR_FILENO) && !options.verbose);
    const BenchEnd end = bench.Watch(display);
    // When no device came, nothing is printed and the exit code alone tells.
    if (!end.attempts.empty())
        PrintResultTable(end.attempts);
    return end.exitCode;
}
