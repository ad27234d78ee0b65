#include "cli/Kt7Flash.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/HidapiBackend.h"
#include "cli/json/JsonPage.h"
#include "cli/json/UpdateJson.h"
#include "cli/options/Options.h"
#include "cli/verbs/Commands.h"
#include "hidbackend/DeviceSelection.h"
#include "platform/RunContext.h"
#include "platform/SystemHold.h"
#include "platform/SystemPath.h"
#include "texts/UserTexts.h"
#include "wizard/AttachedDevices.h"
#include "wizard/ExitCodes.h"
#include "wizard/PackageFileName.h"
#include "wizard/Startup.h"

namespace {

// Every location named with --device has a device, or the run touches none.
bool ChosenDevicesAttached(const CliOptions& options, HidBackend& devices)
{
    const std::vector<std::string> missing = MissingLocations(ListAttachedDevices(devices), options.devices);
    if (missing.empty())
        return true;
    std::string names;
    for (const std::string& location : missing)
        names += (names.empty() ? "" : "、") + location;
    std::fprintf(stderr, "%s\n", NoDeviceAtText(names).c_str());
    return false;
}

int RunVerb(const CliOptions& options, RunContext& context, const PackagePlaces& places, const std::string& lockPath)
{
    // A HID layer that did not start sees no device: that is not the plug's
    // fault, and no verb can do its work.
    if (const std::string failure = context.hid.StartFailure(); !failure.empty()) {
        context.prompter.ShowMessage(HidServiceFailedText(failure));
        return kExitNoHidService;
    }
    if (options.verb == "list")
        return RunListCommand(options, context);
    if (options.verb == "info")
        return RunInfoCommand(options, context, places);
    // A watch waits for its devices: none need be there yet.
    if (options.watch)
        return RunWatchUpdateCommand(options, context, places, lockPath);
    if (!ChosenDevicesAttached(options, context.hid)) {
        if (options.json && options.verb == "update")
            for (const HidDeviceInfo& device : ListAttachedDevices(context.hid))
                WriteResult(device, PackageFileNameFor(device.releaseNumber), kExitNoDevice, {}, {});
        return kExitNoDevice;
    }
    if (options.verb == "status")
        return RunStatusCommand(options, context, places, lockPath);
    if (options.parallel)
        return RunParallelUpdateCommand(options, context, places, lockPath);
    return ExitCodeOf(RunUpdateCommand(options, context, places, lockPath));
}

} // namespace

int RunKt7Flash(int argc, char** argv, Clock& clock)
{
    std::string error;
    std::optional<CliOptions> options = ParseCliOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, error.c_str());
        return kExitUsage;
    }
    if (!options->helpText.empty()) {
        std::fputs(options->helpText.c_str(), stdout);
        return kExitSuccess;
    }
    // The records are a file of this computer's: no device, no log.
    if (options->verb == "records")
        return RunRecordsCommand(*options);

    // Only an update starts a log of its own: list and info add to the log of
    // the last update, which stays where the user was told to look.
    const bool update = options->verb == "update";
    const SystemFacts facts = ReadSystemFacts(MakeHidapiBackend);
    Startup start(facts, {options->verbose, stderr, update ? LogStart::NewRun : LogStart::Append}, clock);
    if (!start.Devices()) {
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, SimulateRefusedText(start.Refusal()).c_str());
        return kExitUsage;
    }
    if (start.Simulated())
        std::fprintf(stderr, "%s\n", kFlashSimulatedNotice);
    // With --device, every operation of the run sees the chosen devices only.
    std::optional<DeviceSelectionBackend> selection;
    if (!options->devices.empty())
        selection.emplace(*start.Devices(), options->devices);
    HidBackend& devices = selection ? static_cast<HidBackend&>(*selection) : *start.Devices();
    // An update's message boxes become lines of their own.
    const bool jsonLines = options->json && update;
    ConsolePrompter consolePrompter;
    JsonPrompter jsonPrompter(std::nullopt);
    Prompter& prompter = jsonLines ? static_cast<Prompter&>(jsonPrompter) : consolePrompter;
    // An update's device phases hold sleep and shutdown off (every worker of --parallel its own).
    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    RunContext context{devices, clock, prompter, start.Log(), *hold, start.ProgramName()};
    const PackagePlaces places = start.Places(options->file.value_or(options->dir.value_or("")), true);
    if (jsonLines)
        WriteRunStart(options->parallel, PackageFolder(places), ListAttachedDevices(devices));

    std::string unsaved;
    const int exitCode = start.Finish(RunVerb(*options, context, places, start.LockPath()), &unsaved);
    if (!unsaved.empty())
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, unsaved.c_str());
    if (jsonLines)
        WriteRunEnd(exitCode);
    // Pointing at a log that says nothing more than the message would waste
    // the user's time.
    if (exitCode != kExitSuccess && start.Log().HoldsErrors())
        std::fprintf(stderr, "%s%s\n", kSeeLogText, start.Log().Path().c_str());
    return exitCode;
}
