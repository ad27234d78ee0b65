#include "wizard/AttachedDevices.h"

#include "hid/DeviceIdentity.h"
#include "hid/HidIO.h"

std::vector<HidDeviceInfo> ListAttachedDevices(HidBackend& backend)
{
    return CHidIO::ListDevices(backend, kDeviceVendorId, kDeviceProductId);
}
