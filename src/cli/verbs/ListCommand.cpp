#include <cstdio>
#include <string>

#include "cli/json/UpdateJson.h"
#include "cli/terminal/ConsoleColumns.h"
#include "cli/terminal/DeviceTables.h"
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
    for (const ListedDevice& listed : listing.devices)
        json.push_back(JsonOf(listed));
    if (!options.json && !listing.devices.empty())
        std::printf("%s", ListTable(listing.devices, ConsoleColumns(fileno(stdout))).c_str());
    if (listing.moreAttached) {
        // Standard output holds nothing but the JSON text.
        std::fprintf(options.json ? stderr : stdout, "%s\n", ListMoreAttachedText(listing.maxDevices).c_str());
    }
    if (options.json)
        std::printf("%s\n", JsonText(json).c_str());
    // A script asking for devices learns from the code alone that there are none.
    if (listing.devices.empty() && !options.json)
        std::printf("%s\n", kStatusNoDeviceText);
    return listing.exitCode;
}
