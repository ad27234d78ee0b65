/*
 * Turns the ending of one run made on several devices in step into one result per device, and
 * writes the log's closing line for each. InStepResults picks each device's kind from whether the
 * run succeeded and which device, if any, the shared failure names by location. FailureText trims
 * the failure's log line so that it can serve as a cause, and LogDeviceResults prints a line for
 * each kind.
 */
#include "wizard/DeviceResult.h"

#include <algorithm>

#include "wizard/AttachedDevices.h"

namespace {

// A device is known by its location, or by its path when it has none; a failure's location is
// compared with this same value.
std::string WhereOf(const HidDeviceInfo& device)
{
    return device.location.empty() ? device.path : device.location;
}

} // namespace

std::string FailureText(const DeviceFailure& failure)
{
    std::string line = FailureLogLine(failure);
    // For example, "ERROR: x\n\n" comes back as "x".
    constexpr std::string_view kPrefix = "ERROR: ";
    if (line.starts_with(kPrefix))
        line.erase(0, kPrefix.size());
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

std::vector<DeviceResult> InStepResults(const std::vector<HidDeviceInfo>& devices, bool succeeded,
                                        const std::string& message, const std::optional<DeviceFailure>& failure)
{
    std::vector<DeviceResult> results;
    // Only a failure whose non-empty location matches one of the listed devices singles one out;
    // with no failure, an empty location or an unknown one, every device fails alike.
    const bool named = failure && !failure->location.empty() &&
                       std::any_of(devices.begin(), devices.end(), [&](const HidDeviceInfo& device) {
                           return WhereOf(device) == failure->location;
                       });
    for (const HidDeviceInfo& device : devices) {
        DeviceResult result;
        result.device = device;
        if (succeeded) {
            result.kind = DeviceResultKind::Updated;
        } else if (named && WhereOf(device) != failure->location) {
            result.kind = DeviceResultKind::Stopped;
            result.cause = failure->location;
        } else {
            result.kind = DeviceResultKind::Failed;
            result.message = message;
            result.cause = failure ? FailureText(*failure) : std::string();
        }
        results.push_back(std::move(result));
    }
    return results;
}

void LogDeviceResults(DiagnosticsSink& log, const std::vector<DeviceResult>& results)
{
    for (const DeviceResult& result : results) {
        const DeviceView view = ViewOf(result.device);
        // A missing serial shows as "-".
        const std::string where =
            view.where + ", serial " + (view.serial.empty() ? "-" : view.serial) + ", release " + view.release;
        switch (result.kind) {
        case DeviceResultKind::Updated:
            DiagPrintf(log, "Result: %s: updated\n", where.c_str());
            break;
        case DeviceResultKind::Failed:
            // The cause is added in parentheses only when there is one: "FAILED: msg (cause)" or
            // "FAILED: msg".
            DiagPrintf(log, "Result: %s: FAILED: %s%s%s\n", where.c_str(), result.message.c_str(),
                       result.cause.empty() ? "" : " (", result.cause.empty() ? "" : (result.cause + ")").c_str());
            break;
        case DeviceResultKind::Stopped:
            DiagPrintf(log, "Result: %s: stopped unfinished, because the device at %s failed\n", where.c_str(),
                       result.cause.c_str());
            break;
        }
    }
}
