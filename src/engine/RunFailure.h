#pragma once
// Why an update run stopped: the message the user was shown, and where and
// why on a device, when a device failed. The device's failure comes up from
// the operation that met it; the run adds the message on the way.

#include <optional>
#include <string>

#include "hid/DeviceFailure.h"
#include "hid/Expected.h"

struct RunFailure {
    std::string message;                  // empty: the run stopped without one
    std::optional<DeviceFailure> device;  // empty: not a device's failure
};

// A step of the run: done, or the failure that stopped the run.
using RunStatus = Expected<void, RunFailure>;
