#pragma once
// Names for devices that have no USB port location (under Wine, or a device
// that is not on USB): their path stands in for it otherwise, but a path
// changes when the device resets and attaches again, so a run would no
// longer know the device afterwards. Its serial number does not change.

#include <string>
#include <vector>

#include "hidbackend/HidBackend.h"

// "serial:KT7A0001": the location of a device known by its serial number.
std::string SerialLocation(const std::string& serialNumber);

// Gives every device of `devices` with an empty location one: its serial
// number (SerialLocation) when it has one that no other listed device has,
// else its path.
void NameUnlocatedDevices(std::vector<HidDeviceInfo>& devices);
