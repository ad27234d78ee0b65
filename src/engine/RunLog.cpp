/*
 * Writes the run's opening lines to the diagnostics log. These are a header with the program, its
 * version, the device count and the verify setting, then one package line, then one line per
 * device in List order.
 */
#include "engine/RunLog.h"

#include <cstdio>

#include "hid/ReleaseProbe.h"
#include "package/PackageSummary.h"

namespace {

std::string DeviceText(const HidDeviceInfo& device)
{
    // A device is named by its location when it has one, else by its path. A missing serial shows
    // as "-".
    return std::string(device.location.empty() ? device.path : device.location) + ", serial " +
           (device.serialNumber.empty() ? "-" : device.serialNumber) + ", release " +
           ReleaseNumberText(device.releaseNumber);
}

} // namespace

void LogPackage(DiagnosticsSink& log, const LoadedPackage& package)
{
    const PackageSummaryFields fields = SummaryFieldsOf(package.header);
    DiagPrintf(log, "Package: %s (%llu bytes), made %s, main %s, voice %s, data %s\n",
               package.path.empty() ? "(in memory)" : package.path.c_str(),
               static_cast<unsigned long long>(package.fileSize), fields.updateTime.c_str(),
               fields.firmwareVersion.c_str(), fields.voiceVersion.c_str(), fields.dataVersion.c_str());
}

void LogRunStart(DiagnosticsSink& log, const std::string& program, const LoadedPackage& package,
                 const std::vector<HidDeviceInfo>& devices, int firstNumber, bool verify)
{
    DiagPrintf(log, "%s %s: update of %llu device%s, verify %s\n", program.c_str(), KT7_VERSION,
               static_cast<unsigned long long>(devices.size()),
               devices.size() == 1 ? "" : "s", verify ? "on" : "off");
    LogPackage(log, package);
    // Numbering continues from firstNumber, so with firstNumber 3 and two devices the lines read
    // "Device 3" and "Device 4".
    for (size_t i = 0; i < devices.size(); ++i)
        DiagPrintf(log, "Device %llu: %s\n", static_cast<unsigned long long>(firstNumber + i),
                   DeviceText(devices[i]).c_str());
}
