#pragma once
// What kt7-flash's options make of a bench run (--parallel, --watch): the
// update's options, its records, --retry, Ctrl-C and the bell.

#include "cli/options/Options.h"
#include "cli/terminal/Bell.h"
#include "platform/InterruptGuard.h"
#include "wizard/BenchRun.h"

// `guard` and `bell` must outlive the run.
BenchOptions BenchOptionsOf(const CliOptions& options, const InterruptGuard& guard, Bell& bell);
