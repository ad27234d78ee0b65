#include "wizard/BenchWorker.h"

#include "hidbackend/DeviceSelection.h"
#include "platform/SystemPath.h"
#include "texts/UserTexts.h"
#include "wizard/AttachedDevices.h"
#include "wizard/UpdateWizard.h"
#include "wizard/WizardSteps.h"

namespace {

// How often a failed device is looked for while it is waited for.
constexpr uint32_t kLookForDeviceEveryMs = 500;

// One device's share of the display: its row, and its message boxes as lines.
class DevicePage final : public DevicePhaseView, public Prompter {
public:
    DevicePage(DeviceDisplay& display, int device) : m_display(display), m_device(device) {}
    void OnProgress(const ProgressEvent& event) override { m_display.OnProgress(m_device, event); }
    void ShowMessage(const std::string& text) override { m_display.PrintMessage(m_device, text); }

private:
    DeviceDisplay& m_display;
    const int m_device;
};

std::string FileNameOf(const std::string& path)
{
    return PathToUtf8(PathFromUtf8(path).filename());
}

// The wizard's steps for one device, seeing only that device; the bench run
// holds the lock for all of them. A worker cannot stay on a page; an attempt
// that ends before its run is ended by the model, so that its log and record
// say how. Its message boxes and notices are lines of its row.
class DeviceSteps final : public StepsWithoutStaying {
public:
    DeviceSteps(DevicePage& page, DeviceRun& run) : m_page(page), m_run(run) {}
    void Draw(const WizardStep& step) override
    {
        m_run.package = FileNameOf(step.package.path);
        if (!step.notice.empty())
            m_page.ShowMessage(step.notice);
        for (const StepMessage& message : step.messages)
            m_page.ShowMessage(message.text);
    }
    WizardStep RunDevicePhase(WizardSteps& steps) override { return steps.RunDevicePhase(m_page); }

private:
    DevicePage& m_page;
    DeviceRun& m_run;
};

WizardStep UpdateOneDevice(UpdateWizard& wizard, DevicePage& page, DeviceRun& run)
{
    WizardSteps steps(wizard);
    DeviceSteps face(page, run);
    return WalkToEnd(steps, face);
}

// One attempt at the device, from the start of its sequence.
DeviceRun RunAttempt(const WorkerSetup& setup, int index, const DeviceRun& first, int attempt)
{
    DeviceRun run = first;
    run.attempt = attempt;
    DeviceSelectionBackend view(setup.context.hid, {run.device.location});
    DevicePage page(setup.display, index);
    RunContext context{view, setup.context.clock, page, setup.context.diagnostics, setup.context.hold,
                       setup.context.programName};
    const WorkerOptions& options = setup.options;
    WizardSetup wizardSetup{context, setup.places, options.verify, ""};
    wizardSetup.canStay = false;
    wizardSetup.packages = &setup.packages;
    wizardSetup.firstDeviceNumber = index;
    wizardSetup.expectedSha256 = options.expectedSha256;
    wizardSetup.records = options.records;
    wizardSetup.records.attempt = attempt;
    UpdateWizard wizard(wizardSetup);

    const uint32_t t0 = setup.context.clock.TickCount();
    const WizardStep step = UpdateOneDevice(wizard, page, run);
    const EndState& end = step.end;
    run.outcome = end.outcome;
    if (!step.message.empty())
        run.message = step.message;
    run.elapsedMs = setup.context.clock.TickCount() - t0;
    // Once its update ran, the device's time is the run's, which its status
    // line gives; the worker's own time is for one that stopped before.
    const bool ran = run.outcome == UpdateOutcome::Success || run.outcome == UpdateOutcome::UpdateFailed;
    if (wizard.HasRun() && ran)
        run.elapsedMs = end.elapsedMs;
    if (wizard.HasRun() && !end.results.empty() && run.outcome != UpdateOutcome::Success) {
        run.message = end.results.front().message;
        run.cause = end.results.front().cause;
    }
    if (options.recordsWarning && options.recordsWarning->First(end.recordsWarning))
        setup.display.PrintLine(end.recordsWarning);
    // A device that failed before its update started has no status line yet.
    if (run.outcome != UpdateOutcome::Success && run.outcome != UpdateOutcome::UpdateFailed) {
        ProgressEvent ended;
        ended.change = ProgressEvent::Change::Status;
        ended.statusText = ResultText(end.exitCode);
        setup.display.OnProgress(index, ended);
    }
    return run;
}

// Waits, within kRetryWaitMs, until the device is there again at its
// location (after its reset, or plugged in anew). Its row counts the time
// left down, a second at a time: a dealer sees it is waited for, and how long.
bool WaitUntilThere(const WorkerSetup& setup, int index, const std::string& location)
{
    DeviceSelectionBackend view(setup.context.hid, {location});
    Clock& clock = setup.context.clock;
    ProgressEvent waiting;
    waiting.change = ProgressEvent::Change::Status;
    for (uint32_t waited = 0;; waited += kLookForDeviceEveryMs) {
        if (!ListAttachedDevices(view).empty())
            return true;
        if (waited >= kRetryWaitMs || setup.options.stopping())
            return false;
        if (waited % 1000 == 0) {
            waiting.statusText = WaitingForDeviceText(kRetryWaitMs - waited);
            setup.display.OnProgress(index, waiting);
        }
        clock.Sleep(kLookForDeviceEveryMs);
    }
}

// A package that cannot be loaded fails the same way every time.
bool WorthRetrying(UpdateOutcome outcome)
{
    return outcome != UpdateOutcome::Success && outcome != UpdateOutcome::PackageLoadFailed;
}

} // namespace

std::vector<DeviceRun> RunWorker(const WorkerSetup& setup, int index, const DeviceRun& first)
{
    const WorkerOptions& options = setup.options;
    const int attempts = 1 + options.retries;
    std::vector<DeviceRun> runs = {RunAttempt(setup, index, first, 1)};
    while (runs.back().attempt < attempts && WorthRetrying(runs.back().outcome) && !options.stopping()) {
        const int next = runs.back().attempt + 1;
        setup.display.PrintMessage(index, FlashRetryText(next, attempts));
        // Its row: no area, waiting for the device.
        ProgressEvent waiting;
        waiting.change = ProgressEvent::Change::Area;
        setup.display.OnProgress(index, waiting);
        waiting.change = ProgressEvent::Change::Status;
        if (!WaitUntilThere(setup, index, first.device.location)) {
            if (!options.stopping())
                setup.display.PrintMessage(index, FlashNotBackText(kRetryWaitMs));
            // Its row ends as its last attempt did.
            waiting.statusText = ResultText(ExitCodeOf(runs.back().outcome));
            setup.display.OnProgress(index, waiting);
            break;
        }
        runs.push_back(RunAttempt(setup, index, first, next));
    }
    options.deviceDone(runs.back().outcome == UpdateOutcome::Success);
    return runs;
}
