#pragma once
// What the Windows wizard's dialogs ask of the program behind them. The
// dialogs decide nothing and hold no text beyond their templates: each user
// action comes in here, and the model's step that goes back says what to
// draw next (wizard/WizardSteps.h). Texts and paths are UTF-8; the dialogs
// turn them into UTF-16 at the window.

#include <memory>
#include <string>
#include <vector>

#include "wizard/WizardSteps.h"

// The progress page, as the device phase sees it. Called on the worker
// thread: the texts and the message are in place (the message closed) when
// the call returns; the bar follows the percent soon after.
class DevicePhaseSink {
public:
    virtual ~DevicePhaseSink() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetAreaText(const std::string& text) = 0;
    virtual void SetPercent(int percent) = 0;  // 0 to 100
    virtual void ShowMessage(const StepMessage& message) = 0;
};

class WizardDriver {
public:
    virtual ~WizardDriver() = default;

    // Both pages' caption.
    virtual std::string Caption() = 0;
    // A message box's caption: the pages' or the program's name.
    virtual std::string CaptionOf(StepMessage::Caption caption) = 0;
    // Before any page is shown.
    virtual WizardStep Start() = 0;
    // A file chosen in the file dialog or dropped on the welcome page.
    virtual WizardStep ChooseFile(const std::string& path) = 0;
    // Cancel, Esc or the close box on the welcome page; the file dialog closed without a file.
    virtual WizardStep Cancel() = 0;
    // Next on the welcome page.
    virtual WizardStep Next() = 0;
    // The update itself, on the progress page's worker thread; returns how
    // it ended (an End step: the last status, the log's pointer, the exit code).
    virtual WizardStep RunDevicePhase(DevicePhaseSink& sink) = 0;
    // Once the pages are gone and the wizard ended with `runExitCode`: ends
    // the work on the devices (simulated ones save their flash images now)
    // and returns the program's exit code, which says when that failed.
    virtual int FinishDevices(int runExitCode) = 0;
};

// The driver kt7-updater.exe runs, given its arguments (UTF-8, without the program's name).
std::unique_ptr<WizardDriver> CreateWizardDriver(const std::vector<std::string>& arguments);
