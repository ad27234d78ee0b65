#include "wizard/Startup.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Environment.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemPath.h"
#include "platform/UpdateLock.h"
#include "platform/WallTime.h"
#include "records/RecordsPath.h"
#include "sim/SimConfig.h"
#include "sim/SimulatedBackend.h"
#include "texts/UserTexts.h"
#include "wizard/ExitCodes.h"

namespace {

// Installed by the package into the system's program folder, where no
// package lies (a copy run from beside its package lies elsewhere).
bool InstalledIntoTheSystem(const std::string& programDirectory)
{
    return programDirectory.rfind("/usr/", 0) == 0;
}

// Simulated devices share a lock only through their flash= folder: without
// one they live in their own process alone, so such runs (tests) go side by
// side without a lock.
std::string SimulatedLockPath(const SimConfig& config)
{
    return config.flashDir.empty() ? std::string() : config.flashDir + "/kt7-update.lock";
}

} // namespace

SystemFacts ReadSystemFacts(RealDevicesMaker realDevices)
{
    std::error_code noFolder;
    return {EnvironmentVariable,
            GetProgramDirectory(),
            GetProgramName(),
            PathToUtf8(std::filesystem::current_path(noFolder)),
            MachineUpdateLockPath(),
            StationName(),
            std::move(realDevices)};
}

LogChoice WizardLogChoice(const WizardArguments& arguments, const SystemFacts& facts, std::FILE* echo)
{
    const bool variable = facts.environment("KT7_VERBOSE") == std::optional<std::string>("1");
    return {arguments.verbose || variable, echo, LogStart::NewRun};
}

Startup::Startup(const SystemFacts& facts, const LogChoice& log, Clock& clock)
    : m_facts(facts),
      m_clock(clock),
      m_simulate(facts.environment(kSimulateVariable)),
      m_log(DefaultLogPath(facts.environment), log.verbose ? log.echo : nullptr, log.start)
{
    if (!m_simulate) {
        m_lockPath = facts.machineLockPath;
        m_devices = facts.realDevices ? facts.realDevices(m_log) : std::make_unique<NoHidBackend>();
    } else {
        SimConfig config;
        if (!ParseSimConfig(*m_simulate, &config, &m_refusal))
            return;
        m_lockPath = SimulatedLockPath(config);
        auto simulated = std::make_unique<SimulatedBackend>(config, clock);
        // A flash image that can't be used would silently start from an
        // erased device, and files that can't be written would lose the
        // run's result; refuse instead, so nothing runs on the wrong
        // assumption.
        if (!simulated->StartError().empty()) {
            m_refusal = std::string(kSimulateVariable) + ": " + simulated->StartError();
            return;
        }
        m_simulated = simulated.get();
        m_devices = std::move(simulated);
    }
    if (const std::string failure = m_devices->StartFailure(); !failure.empty())
        m_log.Write("ERROR: the USB device service could not be started: " + failure + "\n");
}

Startup::~Startup() = default;

std::string Startup::Caption() const
{
    return Simulated() ? std::string(kPageCaption) + kSimulatedCaptionSuffix : std::string(kPageCaption);
}

PackagePlaces Startup::Places(const std::string& choice, bool currentFirst) const
{
    return {choice, m_facts.programDirectory, m_facts.currentFolder, currentFirst};
}

RunContext Startup::Context(Prompter& prompter, SystemHold& hold)
{
    return {*m_devices, m_clock, prompter, m_log, hold, m_facts.programName};
}

WizardSetup Startup::WizardSetupFor(RunContext& context, const WizardArguments& arguments) const
{
    WizardSetup setup{context, Places(arguments.packageChoice), arguments.verify, m_lockPath};
    setup.installed = InstalledIntoTheSystem(m_facts.programDirectory);
    // A record of every device's update, kept beside the log.
    setup.records = {DefaultRecordsPath(m_facts.environment), m_facts.station, 1};
    setup.caption = Caption();
    return setup;
}

int Startup::Finish(int runExitCode, std::string* error)
{
    std::string reason;
    if (!m_simulated || m_simulated->Finish(&reason))
        return runExitCode;
    if (error)
        *error = SimulationNotSavedText(reason);
    // A run that failed keeps its own code; one that succeeded without its
    // files cannot be trusted.
    return runExitCode != kExitSuccess ? runExitCode : kExitSimulationNotSaved;
}
