#pragma once
// How an update run ended. The exit code each ending gives is the model's
// (wizard/ExitCodes.h).

enum class UpdateOutcome {
    Success,
    Cancelled,          // the user left before any device was touched
    PackageLoadFailed,
    NoDevice,
    MixedDevices,       // devices that need different packages or command sets
    Bootloader,         // the boot-loader refresh was refused or failed
    UpdateFailed,
    Locked,             // another update holds the devices
    NoHidService,       // the system's HID layer could not be started
};
