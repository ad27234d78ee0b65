#pragma once
// The one start-up of the three programs (the Qt wizard, the Windows wizard
// and kt7-flash). What the system says is read once, into SystemFacts: the
// simulation setting, the program's folder and name, where the log and the
// records go, the bench's name. From them the start-up decides the devices
// (simulated or real), the log, the wizard's setup and caption, the update
// lock, and the exit code once the devices have been finished. Nothing below
// it reads the environment or asks the system who it is: each fact is passed
// down. A face keeps only what is its toolkit's (the application object,
// the message loop, the console).

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hidbackend/HidBackend.h"
#include "package/PackageSearch.h"
#include "platform/Clock.h"
#include "platform/LogFile.h"
#include "platform/RunContext.h"
#include "platform/StateFolder.h"
#include "wizard/WizardArguments.h"
#include "wizard/WizardSetup.h"

class SimulatedBackend;

inline constexpr const char kSimulateVariable[] = "KT7_SIMULATE";

// Makes the backend of real devices (hidapi, which only the programs link).
using RealDevicesMaker = std::function<std::unique_ptr<HidBackend>(DiagnosticsSink& log)>;

// What the start-up reads of the system. A program takes ReadSystemFacts();
// a test writes its own.
struct SystemFacts {
    // KT7_SIMULATE, KT7_VERBOSE and the user's state folder are read through
    // it, at start-up only.
    EnvironmentLookup environment;
    std::string programDirectory;  // with a trailing separator; empty when the system does not say
    std::string programName;       // the program file's name
    std::string currentFolder;
    std::string machineLockPath;   // the update lock of real devices
    std::string station;           // the computer's name, for the records
    RealDevicesMaker realDevices;  // called only when no simulation is set
};

// This process's facts; real devices are made by `realDevices`.
SystemFacts ReadSystemFacts(RealDevicesMaker realDevices);

// What a program asks of the log.
struct LogChoice {
    bool verbose = false;         // every line on `echo` as well
    std::FILE* echo = nullptr;    // standard error; null for a program without one
    LogStart start = LogStart::NewRun;
};

// The wizard's log (Qt and Windows): echoed with -v or KT7_VERBOSE=1.
LogChoice WizardLogChoice(const WizardArguments& arguments, const SystemFacts& facts, std::FILE* echo);

class Startup {
public:
    // Starts the log and makes the devices: simulated ones when KT7_SIMULATE
    // is set (its value configures them), else the facts' real ones. A HID
    // layer that did not start is logged as one line and kept (the backend
    // sees no device and says why). `facts` and `clock` must outlive it.
    Startup(const SystemFacts& facts, const LogChoice& log, Clock& clock);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Null when the simulation settings were refused (a bad key or value, a
    // flash= that is not a folder, a trace= that cannot be made): the
    // program ends with kExitUsage after saying Refusal().
    HidBackend* Devices() const { return m_devices.get(); }
    // "KT7_SIMULATE: …", or empty.
    const std::string& Refusal() const { return m_refusal; }
    LogFileDiagnostics& Log() { return m_log; }

    // Simulated devices say so wherever they are shown, so that a stray
    // variable cannot pass for a real update.
    bool Simulated() const { return m_simulate.has_value(); }
    // The pages' caption: ends with the simulated suffix when they are.
    std::string Caption() const;
    const std::string& ProgramName() const { return m_facts.programName; }
    // The lock file that keeps two updates off the same devices: the
    // machine's for real devices; for simulated ones a file in their flash=
    // folder, since only runs sharing it share devices. Simulated devices
    // without flash= live in their own process alone: empty, no lock, so
    // such runs (tests) go side by side.
    const std::string& LockPath() const { return m_lockPath; }

    // Where a package is looked for: `choice` (the file or folder named, or
    // empty), else the program's folder, then the current one. A terminal is
    // started in the user's folder, where a download lies: `currentFirst`
    // looks there before the program's own.
    PackagePlaces Places(const std::string& choice, bool currentFirst = false) const;
    // The services of the program's run over these devices and this log.
    // Valid with Devices() only.
    RunContext Context(Prompter& prompter, SystemHold& hold);
    // The wizard's setup over `context` (from Context()): its package places,
    // --verify, the lock, whether the program was installed into the system
    // (a missing package is then asked for at once), the records beside the
    // log, and the caption.
    WizardSetup WizardSetupFor(RunContext& context, const WizardArguments& arguments) const;

    // Ends the work on the devices (simulated ones save their flash images
    // and trace now) and returns the program's exit code: `runExitCode`,
    // except kExitSimulationNotSaved for a run that succeeded but whose files
    // could not be written completely; `error` then says why
    // ("KT7_SIMULATE: could not save …"). Later calls return `runExitCode`.
    int Finish(int runExitCode, std::string* error);

private:
    const SystemFacts& m_facts;
    Clock& m_clock;
    std::optional<std::string> m_simulate;
    LogFileDiagnostics m_log;
    std::string m_lockPath;
    std::string m_refusal;
    std::unique_ptr<HidBackend> m_devices;
    SimulatedBackend* m_simulated = nullptr;  // m_devices, when simulated
};
