/*
 * Keeps each device's final outcome from a list of attempts.
 */
#include "cli/verbs/DeviceRun.h"

std::vector<UpdateOutcome> OutcomesOf(const std::vector<DeviceRun>& attempts)
{
    std::vector<UpdateOutcome> outcomes;
    for (size_t i = 0; i < attempts.size(); ++i) {
        // Attempts numbered 1, 2, 1 keep the second and third, because an attempt numbered 1
        // starts another device.
        const bool last = i + 1 == attempts.size() || attempts[i + 1].attempt == 1;
        if (last)
            outcomes.push_back(attempts[i].outcome);
    }
    return outcomes;
}
