#pragma once
// What a run of several devices side by side (--parallel, --watch) shows of
// each device, numbered as the run lists them: the rows of the terminal
// displays, or --json lines. Many workers call it at once.

#include <string>

#include "wizard/ProgressView.h"

class DeviceDisplay {
public:
    virtual ~DeviceDisplay() = default;

    // A report of one device's run, as the model gave it.
    virtual void OnProgress(int device, const ProgressEvent& event) = 0;
    // A message box of one device.
    virtual void PrintMessage(int device, const std::string& text) = 0;
    // A line of the run itself (Ctrl-C's notice, a record not kept), on
    // standard error above the devices' rows.
    virtual void PrintLine(const std::string& text) = 0;
    // The device's last attempt is over.
    virtual void DeviceDone(int /*device*/) {}
    virtual void Finish() = 0;
};

// A watch's display: its devices come and go while it runs. The model
// declares both; the faces draw them.
class WatchDeviceDisplay : public DeviceDisplay {
public:
    // A device's update starts; returns its number (its row).
    virtual int Started(const std::string& location) = 0;
    // Its update is over, `result` the text its line of results gives.
    virtual void Ended(int device, bool succeeded, const std::string& result) = 0;
};
