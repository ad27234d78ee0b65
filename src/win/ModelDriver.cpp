// The driver of kt7-updater.exe: the update wizard's model, over hidapi's
// Windows backend or simulated devices (KT7_SIMULATE). It turns the model's
// states into the steps the dialogs draw; it decides nothing itself.
//   kt7-updater.exe [-v] [--verify] [FILE|FOLDER]

#include <windows.h>
#include <shlobj.h>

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

namespace {

std::string DownloadsFolder()
{
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)))
        folder = WideToUtf8(path);
    CoTaskMemFree(path);
    return folder;
}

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
    SinkView(DevicePhaseSink& sink, DiagnosticsSink& log, std::string boxCaption)
        : m_sink(sink), m_log(log), m_boxCaption(std::move(boxCaption))
    {
    }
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
        m_sink.ShowMessage({text, m_boxCaption, false});
    }

private:
    DevicePhaseSink& m_sink;
    DiagnosticsSink& m_log;
    const std::string m_boxCaption;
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

    WizardStep Start() override
    {
        if (!m_arguments.unexpected.empty())
            return Ending(kExitUsage, {Box("kt7-updater: " + m_arguments.unexpected)});
        if (!m_start.Devices())
            return Ending(kExitUsage, {Box(m_start.Refusal())});
        const WelcomeState state = m_wizard->Start();
        std::vector<WizardMessage> messages;
        if (!state.note.empty())
            messages.push_back(Box(state.note));
        switch (state.kind) {
        case WelcomeState::Kind::Loaded:
            return Welcome(state, std::move(messages));
        case WelcomeState::Kind::Damaged:
            messages.push_back(Box(state.message));
            return Ending(kExitPackageLoadFailed, std::move(messages));
        case WelcomeState::Kind::NoPackage:
            if (state.messageFirst)
                messages.push_back(Box(state.message));
            return AskForPackage(std::move(messages));
        }
        return Ending(kExitPackageLoadFailed, std::move(messages));
    }

    WizardStep ChooseFile(const std::string& path) override
    {
        const WelcomeState state = m_wizard->ChooseFile(path);
        if (state.kind == WelcomeState::Kind::Loaded)
            return Welcome(state, {});
        // A file that does not load leaves the package in use as it was; with
        // none yet, the user is asked again.
        if (m_shown)
            return Welcome(m_wizard->Welcome(), {Box(state.message)});
        return AskForPackage({Box(state.message)});
    }

    WizardStep Cancel() override
    {
        // The file dialog given up before any package was shown: nothing to update.
        return Ending(m_shown ? kExitSuccess : kExitPackageLoadFailed, {});
    }

    WizardStep Next() override
    {
        const NextAnswer answer = m_wizard->Next();
        if (answer.kind == NextAnswer::Kind::GoOn) {
            WizardStep progress;
            progress.page = WizardPage::Progress;
            progress.messages.push_back({answer.message, Caption(), answer.warningIcon});
            return progress;
        }
        return Welcome(answer.welcomeChanged ? answer.welcome : m_wizard->Welcome(), {Box(answer.message)});
    }

    void RunDevicePhase(DevicePhaseSink& sink) override
    {
        SinkView view(sink, m_start.Log(), m_boxCaption);
        m_wizard->RunDevicePhase(view);
    }

    WizardEnd End() override
    {
        const EndState& end = m_wizard->End();
        DiagPrintf(m_start.Log(), "Shown at the end: %s (exit code %d)\n", end.statusText.c_str(), end.exitCode);
        if (!end.recordsWarning.empty())
            DiagPrintf(m_start.Log(), "Shown at the end: %s\n", end.recordsWarning.c_str());
        return {end.statusText, end.recordsWarning, end.logPointer, end.exitCode};
    }

private:
    WizardMessage Box(const std::string& text)
    {
        DiagPrintf(m_start.Log(), "Shown: %s\n", text.c_str());
        return {text, m_boxCaption, false};
    }

    WizardStep Welcome(const WelcomeState& state, std::vector<WizardMessage> messages)
    {
        m_shown = true;
        WizardStep step;
        step.messages = std::move(messages);
        step.page = WizardPage::Welcome;
        step.summary = SummaryBoxText(state.summary, state.path, state.sha256);
        return step;
    }

    WizardStep AskForPackage(std::vector<WizardMessage> messages)
    {
        WizardStep step;
        step.messages = std::move(messages);
        step.page = WizardPage::FileDialog;
        step.fileQuestion = {kFileDialogTitle, kFileDialogFilter, "KT7_Down*.dat", DownloadsFolder()};
        return step;
    }

    static WizardStep Ending(int exitCode, std::vector<WizardMessage> messages)
    {
        WizardStep step;
        step.messages = std::move(messages);
        step.page = WizardPage::End;
        step.exitCode = exitCode;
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
    bool m_shown = false;
};

} // namespace

std::string SummaryBoxText(const std::string& summary, const std::string& path, const std::string& sha256)
{
    std::string text = summary;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += kPackagePathPrefix + path;
    if (!sha256.empty())
        text += "\n" + FingerprintWhole(sha256);
    return text;
}

std::unique_ptr<WizardDriver> CreateWizardDriver(const std::vector<std::string>& arguments)
{
    return std::make_unique<ModelDriver>(arguments);
}
