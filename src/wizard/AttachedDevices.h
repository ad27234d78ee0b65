#pragma once
// The attached devices an update acts on.

#include <vector>

#include "platform/HidBackend.h"

// The devices with the updater's USB identity, in the order and up to the
// number an update opens and numbers them.
std::vector<HidDeviceInfo> ListAttachedDevices(HidBackend& backend);
