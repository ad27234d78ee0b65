/*
 * Builds the object that `status --json` prints for each device. StatusJson writes the device's
 * identity fields first. Only when a control-block reading exists does it fill the held package,
 * both block states and the lists of differing values and area ends. Without a reading those five
 * keys are still present as null, so every object has the same keys. The helpers map enums to
 * fixed strings and turn per-area agreement flags into lists of names.
 */
#include "cli/json/StatusJson.h"

#include <array>

#include "cli/json/UpdateJson.h"
#include "records/JsonText.h"
#include "wizard/AttachedDevices.h"

namespace {

using nlohmann::ordered_json;

// In the order of the control blocks' values.
const char* const kAreaNames[] = {"main", "voice", "map"};

const char* HeldName(const DeviceStatus& status)
{
    // HoldsThePackage is checked first; when it fails, a held value of ThisPackage is reported as
    // only partly this package.
    if (HoldsThePackage(status))
        return "this-package";
    switch (status.reading->held) {
    case HeldPackage::ThisPackage:
        return "this-package-in-part";
    case HeldPackage::OtherPackage:
        return "other-package";
    case HeldPackage::NoPackage:
        return "no-package";
    }
    // Reached only for a value outside the listed enumerators.
    return "no-package";
}

const char* BlockName(BlockState state)
{
    switch (state) {
    case BlockState::Valid:
        return "valid";
    case BlockState::Erased:
        return "erased";
    case BlockState::NotValid:
        return "not-valid";
    }
    // Any value outside the listed enumerators is reported as not valid.
    return "not-valid";
}

// "main_length", "map_sum", ...: the values that are not the package's.
ordered_json DiffersJson(const ControlBlockReading& reading)
{
    ordered_json differs = ordered_json::array();
    // Indexes 0 to 2 pick main, voice and map from kAreaNames. For example, a reading where only
    // the map sum disagrees gives ["map_sum"].
    for (int area = 0; area < 3; ++area) {
        if (!reading.lengthAgrees[area])
            differs.push_back(std::string(kAreaNames[area]) + "_length");
        if (!reading.sumAgrees[area])
            differs.push_back(std::string(kAreaNames[area]) + "_sum");
    }
    return differs;
}

// "voice", ...: the areas whose first or last page is not the package's.
ordered_json AreasDifferJson(const std::array<bool, 3>& endsAgree)
{
    ordered_json differ = ordered_json::array();
    for (int area = 0; area < 3; ++area)
        if (!endsAgree[area])
            differ.push_back(kAreaNames[area]);
    return differ;
}

// Null for an empty text.
ordered_json Given(const std::string& text)
{
    return TextOrNull(text.empty() ? std::nullopt : std::optional(text));
}

}  // namespace

nlohmann::ordered_json StatusJson(int index, const DeviceStatus& status)
{
    const HidDeviceInfo& device = status.device;
    ordered_json object = {
        {"schema", kJsonSchemaVersion},
        {"index", index},
        {"location", device.location},
        {"path", device.path},
        {"serial", Given(device.serialNumber)},
        {"release", ViewOf(device).release},
        {"package", status.packagePath},
        {"sha256", Given(status.sha256)},
    };
    if (status.reading) {
        const ControlBlockReading& reading = *status.reading;
        object["held"] = HeldName(status);
        object["check_code_block"] = BlockName(reading.checkCode);
        object["descriptor_block"] = BlockName(reading.descriptor);
        // Null when the reading has no values, and an empty array when every value agrees, so
        // these two cases stay distinct.
        object["differs"] = reading.values ? DiffersJson(reading) : ordered_json(nullptr);
        // Null when the area ends were not compared, as opposed to an empty array when all of them
        // agree.
        object["areas_differ"] = status.areaEndsAgree ? AreasDifferJson(*status.areaEndsAgree) : ordered_json(nullptr);
    } else {
        for (const char* key : {"held", "check_code_block", "descriptor_block", "differs", "areas_differ"})
            object[key] = nullptr;
    }
    object["exit_code"] = status.exitCode;
    // Only a Read result counts as no error; every other kind reports its message.
    object["error"] = TextOrNull(status.kind == DeviceStatus::Kind::Read ? std::nullopt : std::optional(status.message));
    return object;
}
