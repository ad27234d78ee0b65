// kt7-updater [-v] [--verify] [FILE|DIR]: the update wizard. FILE is the package to load,
// DIR a folder that holds it; without either it is looked for beside the
// program and then in the current folder. With KT7_SIMULATE set it works
// against simulated devices instead of real ones.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DialogFont.h"
#include "app/GuiPrompter.h"
#include "app/VornelApp.h"
#include "backends/HidapiBackend.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/InterruptGuard.h"
#include "platform/SystemHold.h"
#include "wizard/ExitCodes.h"
#include "wizard/Startup.h"
#include "wizard/WizardArguments.h"

namespace {

// The arguments left after Qt took its own, as the shared parser reads them;
// nullopt on anything else, after saying what is wrong.
std::optional<WizardArguments> TakeArguments(const QStringList& arguments)
{
    std::vector<std::string> rest;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        rest.push_back(arguments[i].toStdString());
    std::string error;
    std::optional<WizardArguments> taken = ParseWizardArguments(rest, &error);
    if (!taken)
        std::fprintf(stderr, "kt7-updater: %s; see 'kt7-updater --help'\n", error.c_str());
    return taken;
}

} // namespace

int main(int argc, char** argv)
{
    // Before Qt starts, which needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::string noError;
            std::fputs(ParseWizardArguments({"--help"}, &noError)->helpText.c_str(), stdout);
            return kExitSuccess;
        }
    }
    IgnoreBrokenPipe();

    QApplication application(argc, argv);
    const std::optional<WizardArguments> arguments = TakeArguments(QApplication::arguments());
    if (!arguments)
        return kExitUsage;
    QApplication::setFont(DialogFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kt7/icon.png")));

    SteadyClock clock;
    const SystemFacts facts = ReadSystemFacts(MakeHidapiBackend);
    Startup start(facts, WizardLogChoice(*arguments, facts, stderr), clock);
    GuiPrompter prompter(start.ProgramName());
    if (!start.Devices()) {
        std::fprintf(stderr, "kt7-updater: %s\n", start.Refusal().c_str());
        prompter.ShowMessage(start.Refusal());
        return kExitUsage;
    }
    // Taken by the wizard while the devices are written.
    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    RunContext context = start.Context(prompter, *hold);
    const WizardSetup setup = start.WizardSetupFor(context, *arguments);
    CVornelApp app(setup);
    std::string error;
    const int exitCode = start.Finish(app.InitInstance(), &error);
    if (!error.empty())
        std::fprintf(stderr, "kt7-updater: %s\n", error.c_str());
    return exitCode;
}
