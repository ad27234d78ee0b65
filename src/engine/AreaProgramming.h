#pragma once
// Checks a loaded package and erases and writes its areas (map, voice, main
// program) on every device of a set.

#include <cstdint>

#include "engine/RunFailure.h"

class DeviceSet;
class ProgressPage;
struct LoadedPackage;
struct ProgressState;

// Done, or the failure that stopped it (its message already shown on
// `page`; a failed area table has none). Fills areaLengths/areaSums (main,
// voice, map) for the blocks written afterwards; the caller sets every word
// to 0xFFFFFFFF first.
RunStatus ProgramAreas(DeviceSet& devices, const LoadedPackage& package, ProgressState& progress, ProgressPage& page,
                 uint32_t areaLengths[3], uint32_t areaSums[3]);
