#pragma once
// How one device of a bench run (--parallel, --watch) ended, attempt by
// attempt: what its worker fills in, and what the displays, the results
// table and the JSON lines report of it.

#include <cstdint>
#include <string>
#include <vector>

#include "hidbackend/HidBackend.h"
#include "wizard/DeviceResult.h"
#include "wizard/UpdateOutcome.h"

struct DeviceRun {
    HidDeviceInfo device;
    std::string package;  // the package file's name it was given (or would have been)
    UpdateOutcome outcome = UpdateOutcome::UpdateFailed;
    // The time its update took, as its status line gives it; for one that
    // stopped before its update ran, the time until then.
    uint32_t elapsedMs = 0;
    std::string message;  // the message of its failure, when one was shown
    std::string cause;    // where and why it failed, when known
    int attempt = 1;      // 2 for its first retry (--retry), ...
    // False for a device plugged in when a watch was ending (after Ctrl-C):
    // it was not updated, and its ending counts neither way. False too for
    // one beyond the number a run updates at a time, with `message` saying so.
    bool started = true;
};

// Each device's ending, from every attempt of a run's devices, a device's
// attempts one after another from its first: a device tried again (--retry)
// ends as its last attempt did.
std::vector<UpdateOutcome> OutcomesOf(const std::vector<DeviceRun>& attempts);

// The attempt as one device's result of a run: updated, or failed with the
// message it was shown and where and why.
DeviceResult ResultOf(const DeviceRun& run);

// Its result as its line of a watch gives it once its device is done: the
// result, the time, and which attempt when it was tried again
// ("升级成功  12.3秒 (attempt 2)").
std::string DoneText(const DeviceRun& last);
