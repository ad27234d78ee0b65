/*
 * Builds a bench run's options from the command line: verify, the expected digest, records
 * settings and warning, retries, package lines unless JSON, and callbacks that ask the interrupt
 * guard and ring the bell.
 */
#include "cli/verbs/BenchOptions.h"

#include "cli/options/RecordsOptions.h"

BenchOptions BenchOptionsOf(const CliOptions& options, const InterruptGuard& guard, Bell& bell)
{
    const CliRecords records = RecordsOf(options);
    BenchOptions bench;
    bench.verify = options.verify;
    bench.expectedSha256 = options.expectedSha256;
    bench.records = records.settings;
    bench.recordsWarning = records.warning;
    bench.retries = options.retry;
    bench.sayPackages = !options.json;
    bench.stopping = [&guard] { return guard.Interrupted(); };
    bench.deviceDone = [&bell](bool succeeded) { bell.Ring(!succeeded); };
    return bench;
}
