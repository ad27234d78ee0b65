#pragma once
// What an update's log says besides the lines of its operations: at the
// start the program, the package and the devices (the result line per device
// at the end is the model's: wizard/DeviceResult). So that the log alone
// answers what was updated, where, with what, and how it went.

#include <string>
#include <vector>

#include "hidbackend/HidBackend.h"
#include "package/PackageParser.h"
#include "platform/Diagnostics.h"

// "kt7-flash 1.0.0: update, 2 devices, verify off", the package and each device,
// numbered from firstNumber as the run's failures number them (a worker of a
// run side by side numbers its device by its place in the run).
void LogRunStart(DiagnosticsSink& log, const std::string& program, const LoadedPackage& package,
                 const std::vector<HidDeviceInfo>& devices, int firstNumber, bool verify);

// One line for the package in use: path, size, date and the areas' versions.
void LogPackage(DiagnosticsSink& log, const LoadedPackage& package);
