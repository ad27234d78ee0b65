#include "wizard/WizardSteps.h"

#include "texts/UserTexts.h"

namespace {

// Every package's file name: KT7_Down.dat, or KT7_DownXXXX.dat for a release number.
constexpr char kPackageFilePattern[] = "KT7_Down*.dat";

StepMessage Box(const std::string& text)
{
    return {text, StepMessage::Caption::Program, false};
}

} // namespace

PackageShown PackageShownOf(const WelcomeState& state)
{
    PackageShown shown{state.summary, state.path, state.sha256, state.releaseText, state.passedOver, state.summary};
    if (!shown.box.empty() && shown.box.back() != '\n')
        shown.box += '\n';
    shown.box += kPackagePathPrefix + state.path;
    if (!state.sha256.empty())
        shown.box += "\n" + FingerprintWhole(state.sha256);
    return shown;
}

WizardStep EndStep(const EndState& end)
{
    WizardStep step;
    step.page = StepPage::End;
    step.end = end;
    step.statusLine = end.recordsWarning.empty() ? end.statusText : end.statusText + "\n" + end.recordsWarning;
    return step;
}

bool WizardSteps::InBenchRun() const
{
    return m_wizard.Setup().packages != nullptr;
}

WizardStep WizardSteps::Welcome(std::vector<StepMessage> messages)
{
    m_shown = true;
    WizardStep step;
    step.messages = std::move(messages);
    step.page = StepPage::Welcome;
    step.package = PackageShownOf(m_wizard.Welcome());
    return step;
}

WizardStep WizardSteps::AskForPackage(std::vector<StepMessage> messages) const
{
    WizardStep step;
    step.messages = std::move(messages);
    step.page = StepPage::FileDialog;
    step.package = PackageShownOf(m_wizard.Welcome());
    step.fileQuestion = {kFileDialogTitle, kFileDialogFilter, kPackageFilePattern};
    return step;
}

// The model's end when it ended the attempt itself (a face that cannot
// stay), else one of this outcome alone.
WizardStep WizardSteps::Ending(UpdateOutcome outcome, std::vector<StepMessage> messages,
                               const std::string& message) const
{
    WizardStep step;
    step.messages = std::move(messages);
    step.page = StepPage::End;
    step.package = PackageShownOf(m_wizard.Welcome());
    step.end = m_wizard.End();
    step.end.outcome = outcome;
    step.end.exitCode = ExitCodeOf(outcome);
    step.message = message;
    return step;
}

WizardStep WizardSteps::Start()
{
    const WelcomeState state = m_wizard.Start();
    std::vector<StepMessage> messages;
    // Where the face cannot stay, a package not there is the first thing to
    // put right: a word about the device before it would send the user to
    // the wrong one.
    const bool noteFirst = state.kind == WelcomeState::Kind::Loaded || m_wizard.Setup().canStay;
    if (!state.note.empty() && !InBenchRun() && noteFirst)
        messages.push_back(Box(state.note));
    if (state.kind == WelcomeState::Kind::Loaded)
        return Welcome(std::move(messages));
    // Only a missing package is asked for, and only where the face can
    // stay to ask; one that is there but does not load ends the wizard.
    if (state.kind == WelcomeState::Kind::NoPackage && m_wizard.Setup().canStay) {
        if (state.messageFirst)
            messages.push_back(Box(state.message));
        return AskForPackage(std::move(messages));
    }
    messages.push_back(Box(state.message));
    return Ending(UpdateOutcome::PackageLoadFailed, std::move(messages), state.message);
}

WizardStep WizardSteps::ChooseFile(const std::string& path)
{
    const WelcomeState state = m_wizard.ChooseFile(path);
    if (state.kind == WelcomeState::Kind::Loaded)
        return Welcome({});
    // A file that does not load leaves the package in use as it was; with
    // none shown yet, the user is asked again.
    if (m_shown)
        return Welcome({Box(state.message)});
    return AskForPackage({Box(state.message)});
}

WizardStep WizardSteps::Cancel()
{
    // The file dialog given up before any package was shown: nothing to update.
    return Ending(m_shown ? UpdateOutcome::Cancelled : UpdateOutcome::PackageLoadFailed, {}, "");
}

WizardStep WizardSteps::Next()
{
    const NextAnswer answer = m_wizard.Next();
    WizardStep step;
    if (answer.kind == NextAnswer::Kind::GoOn) {
        step.page = StepPage::Progress;
        step.package = PackageShownOf(m_wizard.Welcome());
        if (!InBenchRun())
            step.messages.push_back({answer.message, StepMessage::Caption::Pages, answer.warningIcon});
    } else if (m_wizard.Setup().canStay) {
        // The page stays, showing the package the devices take now when it changed.
        step = Welcome({Box(answer.message)});
    } else {
        step = Ending(answer.outcome, {Box(answer.message)}, answer.message);
    }
    if (!answer.notice.empty()) {
        step.notice = answer.notice;
        step.package = PackageShownOf(answer.welcome);
    }
    return step;
}

WizardStep WizardSteps::RunDevicePhase(DevicePhaseView& view)
{
    WizardStep step = EndStep(m_wizard.RunDevicePhase(view));
    step.package = PackageShownOf(m_wizard.Welcome());
    return step;
}

WizardStep WalkToEnd(WizardSteps& steps, StepsWithoutStaying& face)
{
    WizardStep step = steps.Start();
    for (;;) {
        face.Draw(step);
        switch (step.page) {
        case StepPage::Welcome:
            step = steps.Next();
            break;
        case StepPage::FileDialog:
            step = steps.Cancel();
            break;
        case StepPage::Progress:
            step = face.RunDevicePhase(steps);
            break;
        case StepPage::End:
            return step;
        }
    }
}
