/*
 * Carries the wizard from the driver's first step to an exit code: Settle clears a step's messages
 * and file questions, the welcome page runs for a Welcome step, and the progress page runs for a
 * Progress step at the welcome page's last position.
 */
#include "win/Wizard.h"

#include "win/PageParts.h"

WizardStep Settle(HWND owner, WizardDriver& driver, WizardStep step)
{
    while (step.page != StepPage::Progress) {
        for (const StepMessage& message : step.messages)
            ShowWizardMessage(owner, message, driver.CaptionOf(message.caption));
        step.messages.clear();
        if (step.page != StepPage::FileDialog)
            break;
        const std::optional<std::string> file = AskForFile(owner, step.fileQuestion);
        // A file dialog closed without a file counts as Cancel, and the driver's reply goes round
        // the loop again to be settled in turn.
        step = file ? driver.ChooseFile(*file) : driver.Cancel();
    }
    return step;
}

int RunWizard(HINSTANCE instance, WizardDriver& driver, ShutdownBlockCalls& shutdownBlock)
{
    WizardStep step = Settle(nullptr, driver, driver.Start());
    std::optional<POINT> placedAt;
    if (step.page == StepPage::Welcome)
        step = RunWelcomeDialog(instance, driver, step, &placedAt);
    if (step.page == StepPage::Progress)
        return RunProgressDialog(instance, driver, step, placedAt, shutdownBlock);
    return step.end.exitCode;
}
