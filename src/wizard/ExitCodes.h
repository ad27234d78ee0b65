#pragma once
// Every exit code of the three programs (the Qt wizard, the Windows wizard,
// kt7-flash), each with one meaning, so that a script sees the same number
// for the same ending whichever program it ran. Scripts, --help, the README,
// the manual pages and the JSON schema name these numbers: a number once
// given keeps its meaning, and a new ending takes a number of its own.

#include <algorithm>
#include <vector>

#include "wizard/UpdateOutcome.h"

inline constexpr int kExitSuccess = 0;            // also: the wizard left before any device was touched
inline constexpr int kExitPackageLoadFailed = 1;  // or not one the user expects; the file dialog given up
inline constexpr int kExitNoDevice = 2;           // none, none at a named place, or devices of different kinds
inline constexpr int kExitBootloader = 3;         // the boot-loader refresh was refused or failed
inline constexpr int kExitUpdateFailed = 4;       // status: a device could not be read
inline constexpr int kExitLocked = 5;             // another update holds the devices
inline constexpr int kExitNotThePackage = 6;      // status: a device holds another package, none, or part of it
inline constexpr int kExitNoHidService = 7;       // the system's HID layer could not be started
// Not an ending of a run: a bad command line or a bad KT7_SIMULATE setting,
// refused before anything is loaded (EX_USAGE).
inline constexpr int kExitUsage = 64;
// records: the records file is there but cannot be read (EX_NOINPUT).
inline constexpr int kExitRecordsUnreadable = 66;
// The Windows wizard: a page's window could not be made at all (EX_SOFTWARE).
inline constexpr int kExitNoWindow = 70;
// A run on simulated devices that went well but whose flash images or trace
// could not be saved: its result cannot be trusted (EX_IOERR).
inline constexpr int kExitSimulationNotSaved = 74;

constexpr int ExitCodeOf(UpdateOutcome outcome)
{
    switch (outcome) {
    case UpdateOutcome::Success:
    case UpdateOutcome::Cancelled:
        return kExitSuccess;
    case UpdateOutcome::PackageLoadFailed:
        return kExitPackageLoadFailed;
    case UpdateOutcome::NoDevice:
    case UpdateOutcome::MixedDevices:
        return kExitNoDevice;
    case UpdateOutcome::Bootloader:
        return kExitBootloader;
    case UpdateOutcome::UpdateFailed:
        return kExitUpdateFailed;
    case UpdateOutcome::Locked:
        return kExitLocked;
    case UpdateOutcome::NoHidService:
        return kExitNoHidService;
    }
    return kExitUpdateFailed;
}

// The exit code of a run of several devices, each with its own ending
// (--parallel, --watch): 0 when every one succeeded (or there were none),
// else the highest among them.
inline int HighestExitCode(const std::vector<UpdateOutcome>& outcomes)
{
    int code = kExitSuccess;
    for (const UpdateOutcome outcome : outcomes)
        code = std::max(code, ExitCodeOf(outcome));
    return code;
}
