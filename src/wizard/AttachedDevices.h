#pragma once
// The attached devices an update acts on, and what the faces show of each:
// kt7-flash list's lines and JSON, the --json lines and the result tables
// name a device by these facts alone.

#include <string>
#include <vector>

#include "hidbackend/HidBackend.h"

// The devices with the updater's USB identity, in the order and up to the
// number an update opens and numbers them.
std::vector<HidDeviceInfo> ListAttachedDevices(HidBackend& backend);
// Every device with the updater's USB identity, those beyond the number an
// update opens after the others: each is read or updated on its own.
std::vector<HidDeviceInfo> ListEveryAttachedDevice(HidBackend& backend);

// A device as every face names it.
struct DeviceView {
    std::string location;  // where it is plugged in; may be empty (see `where`)
    std::string path;
    std::string serial;    // empty: it has none
    std::string release;   // its USB release number, four upper-case hex digits
    // The location, else the path: the name a device's line gives it.
    std::string where;
};

DeviceView ViewOf(const HidDeviceInfo& device);

// One line of kt7-flash list.
struct ListedDevice {
    int index = 0;  // as the update numbers it
    DeviceView device;
    std::string package;  // the package file it takes
    // The first command code it is sent and the last ("0xA1", "0xA6").
    std::string firstCommand;
    std::string lastCommand;
};

struct DeviceListing {
    std::vector<ListedDevice> devices;
    // More are attached than an update opens: only the first maxDevices are
    // listed (and updated).
    bool moreAttached = false;
    int maxDevices = 0;
    // None attached is a failure to a script that asked for devices.
    int exitCode = 0;
};

DeviceListing ListDevices(HidBackend& backend);
