#pragma once
// What each user action answers: the message boxes to show, then the page
// to draw with its texts, or the end with its exit code. The Qt pages, the
// Windows pages, kt7-flash's update and each parallel or watch worker walk
// these steps; none of them decides what follows an action, which texts it
// shows or which exit code it ends with.

#include <string>
#include <vector>

#include "wizard/UpdateWizard.h"
#include "wizard/WizardStates.h"

enum class StepPage {
    Welcome,     // the package's page, until Next or Cancel
    FileDialog,  // ask for a package: then ChooseFile(), or Cancel() when none is chosen
    Progress,    // the progress page: RunDevicePhase() on its worker
    End,         // the face ends with end.exitCode
};

// A message box with one OK button.
struct StepMessage {
    enum class Caption {
        Program,  // the program's name
        Pages,    // the wizard pages' caption
    };
    std::string text;
    Caption caption = Caption::Program;
    bool warning = false;  // with the warning icon
};

// The file dialog that asks for a package; the folder it opens in is the
// face's (the user's downloads).
struct FileQuestion {
    std::string title;
    std::string filter;         // its name with the pattern, as the dialog lists it
    std::string filterPattern;  // the pattern alone
};

// The package a page shows: the one in use, or the file looked for.
struct PackageShown {
    std::string summary;      // lines separated by CR LF
    std::string path;
    std::string sha256;       // empty when none is loaded
    std::string releaseText;  // the release number that chose it; empty: the generic kind or a named file
    std::string passedOver;   // a file of that name in the other folder, with other contents; else empty
    // The summary, then the path and the whole SHA-256, each on a line of
    // its own: for a face that shows them in one box.
    std::string box;
};

struct WizardStep {
    // For a face that cannot stay: the devices attached now take another
    // package, which is used. Said first, as a line rather than a box, with
    // `package` (that one) drawn after it.
    std::string notice;
    // Shown in order, before the page is drawn. The messages of a step to
    // the progress page are that page's, shown before it appears.
    std::vector<StepMessage> messages;
    StepPage page = StepPage::End;
    // The package in use, or the file looked for: what the welcome page shows.
    PackageShown package;
    FileQuestion fileQuestion;  // FileDialog
    // End: the outcome and exit code always; the results and the records'
    // warning once the model ended the attempt (after the device phase, or
    // before it for a face that cannot stay); the status and the log's
    // pointer after the device phase.
    EndState end;
    // End after the device phase: the status line's last text, with why no
    // record could be kept on a line of its own.
    std::string statusLine;
    // End before the device phase: the message it ended with; else empty.
    std::string message;
};

class WizardSteps {
public:
    // `wizard` must outlive the steps.
    explicit WizardSteps(UpdateWizard& wizard) : m_wizard(wizard) {}

    // Before any page is shown.
    WizardStep Start();
    // A file chosen in the file dialog or dropped on the welcome page.
    WizardStep ChooseFile(const std::string& path);
    // Cancel, Esc or the close box on the welcome page; the file dialog
    // closed without a file.
    WizardStep Cancel();
    // Next on the welcome page; a face that cannot stay goes on with it at once.
    WizardStep Next();
    // After a Progress step, on the thread that does the device work; the
    // end is also the view's last event (DevicePhaseView::OnEnd).
    WizardStep RunDevicePhase(DevicePhaseView& view);

private:
    // A worker of a run of several devices side by side: its device was
    // there when the run began, and its row is no page to be warned on, so
    // its steps carry neither the start's note nor the warning.
    bool InBenchRun() const;
    WizardStep Welcome(std::vector<StepMessage> messages);
    WizardStep AskForPackage(std::vector<StepMessage> messages) const;
    WizardStep Ending(UpdateOutcome outcome, std::vector<StepMessage> messages, const std::string& message) const;

    UpdateWizard& m_wizard;
    bool m_shown = false;  // a package has been on the welcome page
};

// A face that cannot stay on a page (a terminal, a worker of a bench run):
// what it draws of each step, and how it runs the device phase (on which
// view, within what guard).
class StepsWithoutStaying {
public:
    virtual ~StepsWithoutStaying() = default;
    // Each step as it comes: its notice, its message boxes, its page.
    virtual void Draw(const WizardStep& step) = 0;
    // steps.RunDevicePhase on the face's view; returns its end step.
    virtual WizardStep RunDevicePhase(WizardSteps& steps) = 0;
};

// The steps from the start to the end by themselves, for a face that cannot
// stay: the welcome page goes on with Next, a file dialog is given up, the
// device phase runs as `face` runs it. Returns the end step.
WizardStep WalkToEnd(WizardSteps& steps, StepsWithoutStaying& face);

// The step that ends the device phase, as its view is sent it.
WizardStep EndStep(const EndState& end);

// What a page shows of `state`'s package.
PackageShown PackageShownOf(const WelcomeState& state);
