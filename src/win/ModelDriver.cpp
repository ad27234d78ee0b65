// The driver of kt7-updater.exe: the update wizard's model, over hidapi's
// Windows backend or simulated devices (KT7_SIMULATE). It turns the model's
// steps to the dialogs as they are; it decides nothing itself.
//   kt7-updater.exe [-v] [--verify] [FILE|FOLDER]

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "backends/BackendSelection.h"
#include "platform/Environment.h"
#include "platform/LogFile.h"
#include "platform/ProgramDirectory.h"
#include "platform/Prompter.h"
#include "platform/RunContext.h"
#include "platform/SystemHold.h"
#include "platform/SystemPath.h"
#include "platform/WallTime.h"
#include "platform/WideText.h"
#include "records/RecordsPath.h"
#include "texts/UserTexts.h"
#include "win/WizardDriver.h"
#include "wizard/WizardArguments.h"
#include "wizard/UpdateWizard.h"
#include "wizard/WizardSteps.h"

namespace {

// The program's own name without ".exe": the caption of its message boxes.
std::string BoxCaption()
{
    std::string name = GetProgramName();
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// The wizard's arguments; -v is taken and ignored (a Windows program has no
// standard error to echo to).
struct Arguments {
    bool verify = false;
    std::string packageChoice;
    std::string unexpected;  // what the program does not take
};

Arguments ReadArguments(const std::vector<std::string>& arguments)
{
    Arguments read;
    std::string error;
    if (const std::optional<WizardArguments> taken = ParseWizardArguments(arguments, &error)) {
        read.verify = taken->verify;
        read.packageChoice = taken->packageChoice;
    } else {
        read.unexpected = error;
    }
    return read;
}

// The device phase as the progress page shows it.
class SinkView final : public DevicePhaseView {
public:
    SinkView(DevicePhaseSink& sink, DiagnosticsSink& log) : m_sink(sink), m_log(log) {}
    void OnProgress(const ProgressEvent& event) override
    {
        switch (event.change) {
        case ProgressEvent::Change::Area:
            m_sink.SetAreaText(event.areaText);
            break;
        case ProgressEvent::Change::Status:
            m_sink.SetStatusText(event.statusText);
            break;
        case ProgressEvent::Change::Percent:
            m_sink.SetPercent(event.percent);
            break;
        case ProgressEvent::Change::Phase:
            break;
        }
    }
    void ShowMessage(const std::string& text) override
    {
        DiagPrintf(m_log, "Shown: %s\n", text.c_str());
        m_sink.ShowMessage({text});
    }

private:
    DevicePhaseSink& m_sink;
    DiagnosticsSink& m_log;
};

class ModelDriver final : public WizardDriver {
public:
    explicit ModelDriver(const std::vector<std::string>& arguments)
        : m_arguments(ReadArguments(arguments)), m_log(DefaultLogPath(), nullptr)
    {
        m_backend = CreateHidBackend(m_clock, m_log, &m_backendError);
        if (!m_backend)
            return;
        m_context.emplace(RunContext{*m_backend, m_clock, m_prompter, m_log, *m_hold});
        std::error_code noFolder;
        m_setup.emplace(WizardSetup{*m_context,
                                    {m_arguments.packageChoice, GetProgramDirectory(),
                                     PathToUtf8(std::filesystem::current_path(noFolder))},
                                    m_arguments.verify,
                                    UpdateLockPath()});
        m_setup->records = {DefaultRecordsPath(EnvironmentVariable), StationName(), 1};
        m_wizard = std::make_unique<UpdateWizard>(*m_setup);
        m_steps = std::make_unique<WizardSteps>(*m_wizard);
    }

    int FinishDevices(int runExitCode) override
    {
        if (!m_backend)
            return runExitCode;
        std::string error;
        const bool finished = FinishHidBackend(*m_backend, &error);
        if (!finished)
            DiagPrintf(m_log, "ERROR: %s\n", error.c_str());
        return ExitCodeAfterFinish(runExitCode, finished);
    }

    std::string Caption() override
    {
        return SimulatedDevicesInUse() ? std::string(kPageCaption) + kSimulatedCaptionSuffix : kPageCaption;
    }

    std::string CaptionOf(StepMessage::Caption caption) override
    {
        return caption == StepMessage::Caption::Pages ? Caption() : BoxCaption();
    }

    WizardStep Start() override
    {
        if (!m_arguments.unexpected.empty())
            return Logged(Refused("kt7-updater: " + m_arguments.unexpected));
        if (!m_backend)
            return Logged(Refused(m_backendError));
        return Logged(m_steps->Start());
    }

    WizardStep ChooseFile(const std::string& path) override { return Logged(m_steps->ChooseFile(path)); }
    WizardStep Cancel() override { return Logged(m_steps->Cancel()); }
    WizardStep Next() override { return Logged(m_steps->Next()); }

    WizardStep RunDevicePhase(DevicePhaseSink& sink) override
    {
        SinkView view(sink, m_log);
        WizardStep end = m_steps->RunDevicePhase(view);
        DiagPrintf(m_log, "Shown at the end: %s (exit code %d)\n", end.end.statusText.c_str(), end.end.exitCode);
        if (!end.end.recordsWarning.empty())
            DiagPrintf(m_log, "Shown at the end: %s\n", end.end.recordsWarning.c_str());
        return end;
    }

private:
    // The boxes a step shows, in the log as they are shown.
    WizardStep Logged(WizardStep step)
    {
        for (const StepMessage& message : step.messages)
            DiagPrintf(m_log, "Shown: %s\n", message.text.c_str());
        return step;
    }

    // The program cannot start: its arguments, or the devices' backend.
    static WizardStep Refused(const std::string& why)
    {
        WizardStep step;
        step.messages.push_back({why});
        step.end.exitCode = kExitUsage;
        return step;
    }

    const Arguments m_arguments;
    LogFileDiagnostics m_log;
    SteadyClock m_clock;
    // Messages reach the user through the dialogs' steps, never from deeper down.
    ConsolePrompter m_prompter;
    std::string m_backendError;
    std::unique_ptr<HidBackend> m_backend;
    // Taken by the wizard on the progress page's worker, the thread that writes.
    const std::unique_ptr<SystemHold> m_hold = MakeSystemHold();
    std::optional<RunContext> m_context;
    std::optional<WizardSetup> m_setup;
    std::unique_ptr<UpdateWizard> m_wizard;
    std::unique_ptr<WizardSteps> m_steps;
};

} // namespace

std::unique_ptr<WizardDriver> CreateWizardDriver(const std::vector<std::string>& arguments)
{
    return std::make_unique<ModelDriver>(arguments);
}
