/*
 * Reduces a bench run's attempt rows to what is reported of them: each device's ending, its result
 * row, and its done text.
 */
#include "wizard/DeviceRun.h"

#include "texts/UserTexts.h"
#include "wizard/ExitCodes.h"

std::vector<UpdateOutcome> OutcomesOf(const std::vector<DeviceRun>& attempts)
{
    std::vector<UpdateOutcome> outcomes;
    for (size_t i = 0; i < attempts.size(); ++i) {
        // A row is a device's last attempt when no row follows it or the next row is attempt 1;
        // for attempts 1,2,1 that is rows 2 and 3. Devices never started are skipped.
        const bool last = i + 1 == attempts.size() || attempts[i + 1].attempt == 1;
        if (last && attempts[i].started)
            outcomes.push_back(attempts[i].outcome);
    }
    return outcomes;
}

DeviceResult ResultOf(const DeviceRun& run)
{
    DeviceResult result;
    result.device = run.device;
    result.kind = run.outcome == UpdateOutcome::Success ? DeviceResultKind::Updated : DeviceResultKind::Failed;
    result.message = run.message;
    result.cause = run.cause;
    return result;
}

std::string DoneText(const DeviceRun& last)
{
    return ResultText(ExitCodeOf(last.outcome)) + "  " + DurationText(last.elapsedMs) +
           (last.attempt > 1 ? FlashAttemptText(last.attempt) : "");
}
