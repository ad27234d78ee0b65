/*
 * Decides what status reports for one device. CheckDeviceStatus loads the package for the device's
 * kind from the shared shelf and refuses it unless it is expected. It then reads the device's
 * blocks through a backend narrowed to its location, stopping at the first step that fails and
 * setting the exit code for that step. StatusVerdict, StatusPackageFile and StatusLine turn the
 * resulting DeviceStatus into the texts of the table and the log.
 */
#include "wizard/DeviceStatusCheck.h"

#include <algorithm>

#include "engine/HeldPackageRead.h"
#include "hid/DeviceKind.h"
#include "hid/DeviceSet.h"
#include "hid/ReleaseProbe.h"
#include "hidbackend/DeviceSelection.h"
#include "package/ExpectedPackage.h"
#include "platform/SystemPath.h"
#include "texts/UserTexts.h"
#include "wizard/ExitCodes.h"
#include "wizard/UpdateOutcome.h"

namespace {

// Dereferences `reading` unchecked, so it must only be reached for Kind::Read. The cases are
// checked in order: the whole package, this package with some areas' ends differing, another
// package, and then no package.
std::string HeldText(const DeviceStatus& status)
{
    const ControlBlockReading& reading = *status.reading;
    if (HoldsThePackage(status))
        return StatusThisPackageText();
    if (reading.held == HeldPackage::ThisPackage) {
        std::vector<std::string> areas;
        // An area is listed only when its ends are known and disagree; with no ends known the list
        // is empty.
        for (int area = 0; area < 3; ++area)
            if (status.areaEndsAgree && !(*status.areaEndsAgree)[area])
                areas.push_back(AreaText(area));
        return StatusPackageInPartText(areas);
    }
    if (reading.held == HeldPackage::OtherPackage) {
        std::vector<std::string> differences;
        for (int area = 0; area < 3; ++area)
            if (!reading.lengthAgrees[area] || !reading.sumAgrees[area])
                differences.push_back(AreaDifferenceText(area, !reading.lengthAgrees[area], !reading.sumAgrees[area]));
        return StatusOtherPackageText(differences);
    }
    std::vector<std::string> problems;
    // Passes true for the check code block and false for the descriptor, each with whether that
    // block reads as erased.
    if (reading.checkCode != BlockState::Valid)
        problems.push_back(BlockProblemText(true, reading.checkCode == BlockState::Erased));
    if (reading.descriptor != BlockState::Valid)
        problems.push_back(BlockProblemText(false, reading.descriptor == BlockState::Erased));
    return StatusNoPackageText(problems);
}

const char* ReadFailureText(const std::optional<FailureCause>& cause)
{
    // With no cause known, the text is the same as for NoAnswer. NoDevice and DeviceGone share one
    // text, and any cause not listed gets the general text.
    if (!cause)
        return kStatusReadNoAnswer;
    switch (*cause) {
    case FailureCause::NoAnswer:
        return kStatusReadNoAnswer;
    case FailureCause::ShortAnswer:
        return kStatusReadCutShort;
    case FailureCause::NoDevice:
    case FailureCause::DeviceGone:
        return kStatusReadGone;
    case FailureCause::NotOpened:
        return kStatusReadNotOpened;
    case FailureCause::ReadFailed:
        return kStatusReadRefused;
    default:
        return kStatusReadOther;
    }
}

} // namespace

std::string StatusVerdict(const DeviceStatus& status)
{
    switch (status.kind) {
    case DeviceStatus::Kind::Read:
        return HeldText(status);
    case DeviceStatus::Kind::PackageNotLoaded:
        return kStatusPackageNotLoadedText;
    case DeviceStatus::Kind::PackageRefused:
        return kStatusPackageRefusedText;
    case DeviceStatus::Kind::NotRead:
        break;
    }
    // Only NotRead reaches this point; its text depends on the cause of the read failure.
    return StatusNotReadText(ReadFailureText(status.readFailure));
}

std::string StatusPackageFile(const DeviceStatus& status)
{
    return PathToUtf8(PathFromUtf8(status.packagePath).filename());
}

std::string StatusLine(const DeviceStatus& status)
{
    const HidDeviceInfo& device = status.device;
    // The serial is added only when the device reports one.
    std::string line = device.location + "  release " + ReleaseNumberText(device.releaseNumber);
    if (!device.serialNumber.empty())
        line += "  serial " + device.serialNumber;
    return line + "  " + StatusPackageFile(status) + "  " + StatusVerdict(status);
}

bool HoldsThePackage(const DeviceStatus& status)
{
    const auto& ends = status.areaEndsAgree;
    // When the area ends are unknown, the device counts as not holding the package, even if its
    // blocks name it.
    return status.reading && status.reading->held == HeldPackage::ThisPackage && ends &&
           std::all_of(ends->begin(), ends->end(), [](bool agrees) { return agrees; });
}

DeviceStatus CheckDeviceStatus(RunContext& context, PackageShelf& packages,
                               const std::vector<std::string>& expectedSha256, const HidDeviceInfo& device,
                               int index)
{
    DeviceStatus status;
    status.device = device;
    const DeviceKind kind = KindOf(device.releaseNumber);
    // The package is chosen by the kind derived from the release number, so devices of one kind
    // share a load from the shelf.
    const PackageLoad load = packages.For(ReleaseTextOf(kind));
    // The path is kept even when the load fails, so the line shows where the package was looked
    // for.
    status.packagePath = load.path;
    if (!load) {
        status.kind = DeviceStatus::Kind::PackageNotLoaded;
        status.message = load.message;
        status.exitCode = ExitCodeOf(UpdateOutcome::PackageLoadFailed);
        return status;
    }
    // The hash is set before the expected check, so a refused package's hash is still reported.
    status.sha256 = load.package->sha256;
    const PackageLoad expected = RefuseUnexpectedPackage(load, expectedSha256);
    if (!expected) {
        status.kind = DeviceStatus::Kind::PackageRefused;
        status.message = expected.message;
        status.exitCode = ExitCodeOf(UpdateOutcome::PackageLoadFailed);
        return status;
    }

    DeviceSelectionBackend view(context.hid, {device.location});
    DeviceSet devices(view, context.clock, context.diagnostics);
    // The device is numbered from `index` and its kind's command set is selected before anything
    // is read.
    devices.NumberDevicesFrom(index);
    devices.SelectCommandSet(kind.deviceSpecific);
    const HeldPackageRead read = ReadHeldPackage(devices, *load.package);
    if (!read.reading) {
        status.kind = DeviceStatus::Kind::NotRead;
        // When no failure is given, readFailure stays empty, which ReadFailureText also treats as
        // no answer.
        status.message = read.failure ? read.failure->detail : std::string("no answer");
        if (read.failure)
            status.readFailure = read.failure->cause;
        status.exitCode = ExitCodeOf(UpdateOutcome::UpdateFailed);
        return status;
    }
    status.kind = DeviceStatus::Kind::Read;
    status.reading = read.reading;
    status.areaEndsAgree = read.areaEndsAgree;
    // The exit code is 0 only when the whole package is in place; anything else read gives
    // kExitNotThePackage.
    status.exitCode = HoldsThePackage(status) ? 0 : kExitNotThePackage;
    return status;
}
