// kt7-flash update, in step: the wizard's steps without windows. The model
// decides; this only prints what its steps answer.

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "cli/options/RecordsOptions.h"
#include "cli/json/JsonPage.h"
#include "cli/json/UpdateJson.h"
#include "cli/terminal/Bell.h"
#include "cli/terminal/ConsoleRedraw.h"
#include "cli/terminal/Results.h"
#include "cli/terminal/TerminalPage.h"
#include "cli/verbs/Commands.h"
#include "wizard/AttachedDevices.h"
#include "platform/InterruptGuard.h"
#include "platform/SystemPath.h"
#include "texts/UserTexts.h"
#include "wizard/PackageFileName.h"
#include "wizard/UpdateWizard.h"
#include "wizard/WizardSteps.h"

namespace {

std::string FileNameOf(const std::string& path)
{
    return PathToUtf8(PathFromUtf8(path).filename());
}

// What the package is, and which file it is: a package of the same name
// elsewhere may be an older one.
void PrintPackageInUse(const PackageShown& package)
{
    PrintSummary(package.summary);
    std::printf("%s\n", PackageInUseText(package.path, package.sha256).c_str());
    if (!package.passedOver.empty())
        std::fprintf(stderr, "%s\n", PassedOverPackageText(package.passedOver).c_str());
}

// The wizard's steps on a terminal: a notice as a line with the package it
// names, the message boxes as lines, the welcome page as the package's
// summary (not with --json).
class TerminalSteps final : public StepsWithoutStaying {
public:
    TerminalSteps(const CliOptions& options, Prompter& say) : m_options(options), m_say(say) {}
    void Draw(const WizardStep& step) override
    {
        if (!step.notice.empty()) {
            std::fprintf(stderr, "%s\n", step.notice.c_str());
            if (!m_options.json)
                PrintPackageInUse(step.package);
        }
        for (const StepMessage& message : step.messages)
            m_say.ShowMessage(message.text);
        if (step.page == StepPage::Welcome && !m_options.json)
            PrintPackageInUse(step.package);
    }
    // Under the interrupt guard, drawn on the terminal or as JSON lines
    // (every device takes each step together: the lines name none).
    WizardStep RunDevicePhase(WizardSteps& steps) override
    {
        InterruptGuard guard(kFlashInterruptNotice);
        // Diagnostic lines echoed with -v would tear a redrawn line apart.
        TerminalPage terminal(stderr, RedrawsInPlace(STDERR_FILENO) && !m_options.verbose);
        JsonPage json(std::nullopt);
        DevicePhaseView& view = m_options.json ? static_cast<DevicePhaseView&>(json) : terminal;
        WizardStep end = steps.RunDevicePhase(view);
        terminal.Finish();
        return end;
    }

private:
    const CliOptions& m_options;
    Prompter& m_say;
};

WizardStep RunWizard(const CliOptions& options, Prompter& say, UpdateWizard& wizard)
{
    WizardSteps steps(wizard);
    TerminalSteps face(options, say);
    return WalkToEnd(steps, face);
}

} // namespace

UpdateOutcome RunUpdateCommand(const CliOptions& options, RunContext& context, const PackagePlaces& places,
                               const std::string& lockPath)
{
    const std::vector<HidDeviceInfo> devices = ListAttachedDevices(context.hid);
    const CliRecords records = RecordsOf(options);
    if (!records.warning.empty())
        std::fprintf(stderr, "%s\n", records.warning.c_str());
    WizardSetup setup{context, places, options.verify, lockPath};
    setup.canStay = false;
    setup.expectedSha256 = options.expectedSha256;
    setup.records = records.settings;
    UpdateWizard wizard(setup);
    const WizardStep end = RunWizard(options, context.prompter, wizard);
    const UpdateOutcome outcome = end.end.outcome;
    if (!end.end.recordsWarning.empty())
        std::fprintf(stderr, "%s\n", end.end.recordsWarning.c_str());
    if (!devices.empty())
        TerminalBell(options.bell, context.clock).Ring(outcome != UpdateOutcome::Success);
    // Each device's result once the update ran; an attempt that ended before
    // it has said why.
    const std::vector<DeviceResult> results = wizard.HasRun() ? end.end.results : std::vector<DeviceResult>{};
    if (!options.json && !results.empty()) {
        std::printf("\n");
        for (const DeviceResult& result : results)
            std::printf("%s\n", DeviceResultLine(result).c_str());
    }
    // One package for every device: the one the run loaded, or looked for.
    if (options.json)
        for (const HidDeviceInfo& device : devices) {
            const DeviceResult* result = nullptr;
            for (const DeviceResult& r : results)
                if (r.device.location == device.location)
                    result = &r;
            const std::string package =
                end.package.path.empty() ? PackageFileNameFor(device.releaseNumber) : FileNameOf(end.package.path);
            WriteResult(device, package, end.end.exitCode, {}, result);
        }
    return outcome;
}
