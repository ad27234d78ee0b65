// kt7-updater [-v] [--verify] [FILE|DIR]: the update wizard. FILE is the package to load,
// DIR a folder that holds it; without either it is looked for beside the
// program and then in the current folder. With KT7_SIMULATE set it works
// against simulated devices instead of real ones.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DialogFont.h"
#include "app/GuiPrompter.h"
#include "app/VornelApp.h"
#include "backends/BackendSelection.h"
#include "wizard/WizardArguments.h"
#include "wizard/WizardSetup.h"
#include "engine/UpdateOutcome.h"
#include "platform/Clock.h"
#include "platform/InterruptGuard.h"
#include "platform/LogFile.h"
#include "platform/ProgramDirectory.h"
#include "platform/RunContext.h"
#include "platform/Environment.h"
#include "platform/SystemHold.h"
#include "platform/SystemPath.h"
#include "platform/WallTime.h"
#include "records/RecordsPath.h"

namespace {

bool IsVerboseOption(QStringView arg)
{
    return arg == QLatin1String("-v") || arg == QLatin1String("--verbose");
}

// -v, --verbose or KT7_VERBOSE=1: diagnostics on standard error as well as in the log.
bool WantsVerbose(int argc, char** argv)
{
    const char* variable = std::getenv("KT7_VERBOSE");
    if (variable && std::string_view(variable) == "1")
        return true;
    for (int i = 1; i < argc; ++i) {
        if (IsVerboseOption(QString::fromLocal8Bit(argv[i])))
            return true;
    }
    return false;
}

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
            return 0;
        }
    }
    IgnoreBrokenPipe();
    LogFileDiagnostics log(DefaultLogPath(), WantsVerbose(argc, argv) ? stderr : nullptr);

    QApplication application(argc, argv);
    const std::optional<WizardArguments> arguments = TakeArguments(QApplication::arguments());
    if (!arguments)
        return kExitUsage;
    QApplication::setFont(DialogFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kt7/icon.png")));

    GuiPrompter prompter;
    SteadyClock clock;
    std::string error;
    std::unique_ptr<HidBackend> backend = CreateHidBackend(clock, log, &error);
    if (!backend) {
        std::fprintf(stderr, "kt7-updater: %s\n", error.c_str());
        prompter.ShowMessage(error);
        return kExitUsage;
    }
    // Taken by the wizard while the devices are written.
    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    RunContext context{*backend, clock, prompter, log, *hold};
    std::error_code noFolder;
    WizardSetup setup{context,
                      {arguments->packageChoice, GetProgramDirectory(),
                       PathToUtf8(std::filesystem::current_path(noFolder))},
                      arguments->verify,
                      UpdateLockPath()};
    // Installed by the package into the system's program folder, where no
    // package lies: a missing one is asked for without a message first.
    setup.installed = setup.places.programDirectory.rfind("/usr/", 0) == 0;
    // A record of every device's update, kept beside the log.
    setup.records = {DefaultRecordsPath(EnvironmentVariable), StationName(), 1};
    CVornelApp app(setup);
    int exitCode = app.InitInstance();
    const bool finished = FinishHidBackend(*backend, &error);
    if (!finished)
        std::fprintf(stderr, "kt7-updater: %s\n", error.c_str());
    return ExitCodeAfterFinish(exitCode, finished);
}
