/*
 * Chooses the HID backend from one environment variable and settles what follows from that choice.
 * Unset means real devices through hidapi and the machine's update lock. When set, its value is
 * parsed into simulated-device settings, which also place the lock and decide whether finishing
 * must save files.
 */
#include "backends/BackendSelection.h"

#include "backends/HidapiBackend.h"
#include "platform/Environment.h"
#include "platform/UpdateLock.h"
#include "sim/SimConfig.h"
#include "sim/SimulatedBackend.h"

namespace {

std::unique_ptr<HidBackend> LoggingStartFailure(std::unique_ptr<HidBackend> backend, DiagnosticsSink& log)
{
    const std::string failure = backend->StartFailure();
    // A failed start is only logged; the backend is still returned, so callers can check
    // StartFailure themselves.
    if (!failure.empty())
        log.Write("ERROR: the USB device service could not be started: " + failure + "\n");
    return backend;
}

}  // namespace

std::unique_ptr<HidBackend> CreateHidBackend(Clock& clock, DiagnosticsSink& log, std::string* error)
{
    const std::optional<std::string> simulate = EnvironmentVariable(kSimulateVariable);
    if (!simulate)
        return LoggingStartFailure(std::make_unique<HidapiBackend>(log), log);

    SimConfig config;
    // The caller's error pointer is passed straight through for the parser to fill.
    if (!ParseSimConfig(*simulate, &config, error))
        return nullptr;
    auto backend = std::make_unique<SimulatedBackend>(config, clock);
    // A flash image that can't be used would silently start from an erased
    // device, and files that can't be written would lose the run's result;
    // refuse instead, so nothing runs on the wrong assumption.
    if (!backend->StartError().empty()) {
        if (error)
            *error = std::string(kSimulateVariable) + ": " + backend->StartError();
        return nullptr;
    }
    return LoggingStartFailure(std::move(backend), log);
}

bool SimulatedDevicesInUse()
{
    return EnvironmentVariable(kSimulateVariable).has_value();
}

bool FinishHidBackend(HidBackend& backend, std::string* error)
{
    auto* simulated = dynamic_cast<SimulatedBackend*>(&backend);
    std::string reason;
    // A backend that is not simulated has nothing to save, so it counts as finished.
    if (!simulated || simulated->Finish(&reason))
        return true;
    if (error)
        *error = std::string(kSimulateVariable) + ": could not save the simulated devices' files: " + reason;
    return false;
}

int ExitCodeAfterFinish(int runExitCode, bool finished)
{
    // For example, run code 0 that was not finished gives 74, run code 3 that was not finished
    // stays 3, and run code 0 that was finished stays 0.
    return finished || runExitCode != 0 ? runExitCode : kExitSimulationNotSaved;
}

std::string UpdateLockPath()
{
    const std::optional<std::string> simulate = EnvironmentVariable(kSimulateVariable);
    if (!simulate)
        return MachineUpdateLockPath();
    SimConfig config;
    std::string error;  // bad settings have been refused by CreateHidBackend
    // A parse failure and a missing flash folder both give an empty path; with flash=/tmp/sim the
    // lock is /tmp/sim/kt7-update.lock.
    if (!ParseSimConfig(*simulate, &config, &error) || config.flashDir.empty())
        return "";
    return config.flashDir + "/kt7-update.lock";
}
