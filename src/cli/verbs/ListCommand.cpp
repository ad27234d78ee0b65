#include <cstdio>
#include <string>

#include "cli/json/UpdateJson.h"
#include "cli/verbs/Commands.h"
#include "hid/DeviceIdentity.h"
#include "hid/DeviceKind.h"
#include "hid/HidIO.h"
#include "hid/ReleaseProbe.h"
#include "records/JsonText.h"
#include "wizard/PackageFileName.h"

namespace {

nlohmann::ordered_json JsonOf(int index, const HidDeviceInfo& device)
{
    const std::string range = CommandRangeOf(KindOf(device.releaseNumber));
    const size_t dash = range.find('-');
    return {
        {"schema", kJsonSchemaVersion},
        {"index", index},
        {"location", device.location},
        {"path", device.path},
        {"serial", TextOrNull(device.serialNumber.empty() ? std::nullopt : std::optional(device.serialNumber))},
        {"release", ReleaseNumberText(device.releaseNumber)},
        {"package", PackageFileNameFor(device.releaseNumber)},
        {"commands", {{"first", range.substr(0, dash)}, {"last", range.substr(dash + 1)}}},
    };
}

} // namespace

int RunListCommand(const CliOptions& options, RunContext& context)
{
    // The same devices, in the same order and up to the same limit, as every
    // operation of the update opens.
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    int index = 0;
    for (const HidDeviceInfo& device : context.hid.Enumerate()) {
        if (device.vendorId != kDeviceVendorId || device.productId != kDeviceProductId)
            continue;
        if (index == CHidIO::kMaxDevices) {
            // Standard output holds nothing but the JSON text.
            std::fprintf(options.json ? stderr : stdout, "(more devices attached; only the first %d are updated)\n",
                         CHidIO::kMaxDevices);
            break;
        }
        if (options.json) {
            json.push_back(JsonOf(index++, device));
            continue;
        }
        std::printf("%d  %s  %s  release %s  package %s  commands %s", index, device.location.c_str(),
                    device.path.c_str(), ReleaseNumberText(device.releaseNumber).c_str(), PackageFileNameFor(device.releaseNumber).c_str(),
                    CommandRangeOf(KindOf(device.releaseNumber)).c_str());
        if (!device.serialNumber.empty())
            std::printf("  serial %s", device.serialNumber.c_str());
        std::printf("\n");
        ++index;
    }
    if (options.json)
        std::printf("%s\n", JsonText(json).c_str());
    // A script asking for devices learns from the code alone that there are none.
    if (index == 0) {
        if (!options.json)
            std::printf("No device attached.\n");
        return ExitCodeOf(UpdateOutcome::NoDevice);
    }
    return kExitSuccess;
}
