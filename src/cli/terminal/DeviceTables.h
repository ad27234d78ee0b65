#pragma once
// kt7-flash list's and status's tables: a row per device, its columns as the
// results table names a device, fitted to the terminal like it.

#include <string>
#include <vector>

#include "wizard/AttachedDevices.h"
#include "wizard/BenchRun.h"

// On a terminal `columns` wide no line is wider; with `columns` 0 (not a
// terminal) nothing is cut. Each line ends in '\n'.
// list: number, location, serial number, release, package, commands, and
// the system's path, which takes what is left.
std::string ListTable(const std::vector<ListedDevice>& devices, int columns);
// status: location, serial number, release, the package it was compared
// with, and what it holds, which takes what is left.
std::string StatusTable(const std::vector<StatusRow>& rows, int columns);
