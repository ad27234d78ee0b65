#include <cstdio>
#include <string>

#include "cli/json/UpdateJson.h"
#include "cli/verbs/Commands.h"
#include "records/JsonText.h"
#include "texts/UserTexts.h"
#include "wizard/AttachedDevices.h"

namespace {

nlohmann::ordered_json JsonOf(const ListedDevice& listed)
{
    const DeviceView& device = listed.device;
    return {
        {"schema", kJsonSchemaVersion},
        {"index", listed.index},
        {"location", device.location},
        {"path", device.path},
        {"serial", TextOrNull(device.serial.empty() ? std::nullopt : std::optional(device.serial))},
        {"release", device.release},
        {"package", listed.package},
        {"commands", {{"first", listed.firstCommand}, {"last", listed.lastCommand}}},
    };
}

} // namespace

int RunListCommand(const CliOptions& options, RunContext& context)
{
    // The same devices, in the same order and up to the same limit, as every
    // operation of the update opens.
    const DeviceListing listing = ListDevices(context.hid);
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const ListedDevice& listed : listing.devices) {
        if (options.json) {
            json.push_back(JsonOf(listed));
            continue;
        }
        const DeviceView& device = listed.device;
        std::printf("%d  %s  %s  release %s  package %s  commands %s-%s", listed.index, device.location.c_str(),
                    device.path.c_str(), device.release.c_str(), listed.package.c_str(), listed.firstCommand.c_str(),
                    listed.lastCommand.c_str());
        if (!device.serial.empty())
            std::printf("  serial %s", device.serial.c_str());
        std::printf("\n");
    }
    if (listing.moreAttached) {
        // Standard output holds nothing but the JSON text.
        std::fprintf(options.json ? stderr : stdout, "(more devices attached; only the first %d are updated)\n",
                     listing.maxDevices);
    }
    if (options.json)
        std::printf("%s\n", JsonText(json).c_str());
    // A script asking for devices learns from the code alone that there are none.
    if (listing.devices.empty() && !options.json)
        std::printf("%s\n", kStatusNoDeviceText);
    return listing.exitCode;
}
