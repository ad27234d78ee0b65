// The driver of kt7-updater.exe: the update wizard's model, over hidapi's
// Windows backend or simulated devices (KT7_SIMULATE). It turns the model's
// states into the steps the dialogs draw; it decides nothing itself.
//   kt7-updater.exe [-v] [--verify] [FILE|FOLDER]

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backends/HidapiBackend.h"
#include "platform/Prompter.h"
#include "platform/RunContext.h"
#include "platform/SystemHold.h"
#include "platform/WideText.h"
#include "texts/UserTexts.h"
#include "win/WizardDriver.h"
#include "wizard/ExitCodes.h"
#include "wizard/Startup.h"
#include "wizard/UpdateWizard.h"
#include "wizard/WizardArguments.h"
#include "wizard/WizardSteps.h"

namespace {

// The program's own name without ".exe": the caption of its message boxes.
std::string BoxCaption(std::string name)
{
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// The wizard's arguments; -v is taken and ignored (a Windows program has no
// standard error to echo to).
struct Arguments {
    WizardArguments taken;
    std::string unexpected;  // what the program does not take
};

Arguments ReadArguments(const std::vector<std::string>& arguments)
{
    Arguments read;
    if (std::optional<WizardArguments> taken = ParseWizardArguments(arguments, &read.unexpected))
        read.taken = *taken;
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
        : m_arguments(ReadArguments(arguments)),
          m_facts(ReadSystemFacts(MakeHidapiBackend)),
          m_start(m_facts, WizardLogChoice(m_arguments.taken, m_facts, nullptr), m_clock),
          m_boxCaption(BoxCaption(m_start.ProgramName()))
    {
        if (!m_start.Devices())
            return;
        m_context.emplace(m_start.Context(m_prompter, *m_hold));
        m_setup.emplace(m_start.WizardSetupFor(*m_context, m_arguments.taken));
        m_wizard = std::make_unique<UpdateWizard>(*m_setup);
        m_steps = std::make_unique<WizardSteps>(*m_wizard);
    }

    int FinishDevices(int runExitCode) override
    {
        std::string error;
        const int exitCode = m_start.Finish(runExitCode, &error);
        if (!error.empty())
            DiagPrintf(m_start.Log(), "ERROR: %s\n", error.c_str());
        return exitCode;
    }

    std::string Caption() override { return m_start.Caption(); }

    std::string CaptionOf(StepMessage::Caption caption) override
    {
        return caption == StepMessage::Caption::Pages ? Caption() : m_boxCaption;
    }

    WizardStep Start() override
    {
        if (!m_arguments.unexpected.empty())
            return Logged(Refused("kt7-updater: " + m_arguments.unexpected));
        if (!m_start.Devices())
            return Logged(Refused(m_start.Refusal()));
        return Logged(m_steps->Start());
    }

    WizardStep ChooseFile(const std::string& path) override { return Logged(m_steps->ChooseFile(path)); }
    WizardStep Cancel() override { return Logged(m_steps->Cancel()); }
    WizardStep Next() override { return Logged(m_steps->Next()); }

    WizardStep RunDevicePhase(DevicePhaseSink& sink) override
    {
        SinkView view(sink, m_start.Log());
        WizardStep end = m_steps->RunDevicePhase(view);
        DiagPrintf(m_start.Log(), "Shown at the end: %s (exit code %d)\n", end.end.statusText.c_str(), end.end.exitCode);
        if (!end.end.recordsWarning.empty())
            DiagPrintf(m_start.Log(), "Shown at the end: %s\n", end.end.recordsWarning.c_str());
        return end;
    }

private:
    // The boxes a step shows, in the log as they are shown.
    WizardStep Logged(WizardStep step)
    {
        for (const StepMessage& message : step.messages)
            DiagPrintf(m_start.Log(), "Shown: %s\n", message.text.c_str());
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
    SteadyClock m_clock;
    const SystemFacts m_facts;
    Startup m_start;
    const std::string m_boxCaption;
    // Messages reach the user through the dialogs' steps, never from deeper down.
    ConsolePrompter m_prompter;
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
