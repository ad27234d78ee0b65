#pragma once
// Where kt7-flash keeps the records of its device updates, from its options.

#include <string>

#include "cli/options/Options.h"
#include "wizard/WizardSetup.h"

// The records file: --records FILE, else the default one (empty when the
// system gives it no place: neither XDG_STATE_HOME nor HOME is set, or no
// LOCALAPPDATA on Windows).
std::string RecordsFileOf(const CliOptions& options);

struct CliRecords {
    RecordsSettings settings;  // the path is empty with --no-records, or when there is no place
    // Said once when records are wanted but have no place; else empty.
    std::string warning;
};

// The records an update keeps: none with --no-records; the bench named with
// --station, else the computer's name.
CliRecords RecordsOf(const CliOptions& options);
