// kt7-gadget: serves simulated devices as USB HID gadgets, one per USB device
// controller, until SIGTERM or SIGINT; then saves their flash images.
//
//   kt7-gadget [--configfs DIR] [--ready FILE] [OPTIONS]
//
// OPTIONS use the simulator's syntax (';'-separated key=value): devices,
// release, version, reattach, flash=DIR (images DIR/device<i>.bin, loaded at
// start when present, saved at exit with DIR/device<i>.status), unplug, stall,
// noreattach, timing=usb (erase busy time), serial (the USB serial number
// string), others (non-matching HID gadgets on the first controllers). trace
// is not supported here.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "ConfigFsGadget.h"
#include "GadgetDevice.h"
#include "sim/SimConfig.h"

namespace {
// Set from the signal handler and read by each device's Run loop; an atomic store is all the
// handler does.
std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop.store(true);
}

// The vendor and product IDs given to the non-matching "other" gadgets.
constexpr uint16_t kOtherVendorId = 0x1234;
constexpr uint16_t kOtherProductId = 0x5678;

// Uses the first entry for the device. A listed afterReports of 0 becomes 1, so 0 is returned only
// for an unlisted device: {device 1, afterReports 0} gives 1 for device 1 and 0 for device 2.
uint64_t FaultAfter(const std::vector<SimReportFault>& faults, int device)
{
    for (const SimReportFault& fault : faults) {
        if (fault.device == device)
            return fault.afterReports == 0 ? 1 : fault.afterReports;
    }
    return 0;
}

// noReattach becomes true if the device appears anywhere in the list.
GadgetFaults FaultsOf(const SimConfig& config, int device)
{
    GadgetFaults faults;
    faults.unplugAfter = FaultAfter(config.unplug, device);
    faults.stallAfter = FaultAfter(config.stall, device);
    for (int d : config.noReattach)
        faults.noReattach = faults.noReattach || d == device;
    faults.slowErase = config.timing == SimTiming::Usb;
    faults.reattachMs = config.reattachMs;
    return faults;
}

// For example, flashDir "/tmp/f", device 3 and ".bin" give "/tmp/f/device3.bin".
std::string ImagePath(const SimConfig& config, int device, const char* suffix)
{
    return config.flashDir + "/device" + std::to_string(device) + suffix;
}

// A failed flash save is reported, but the status file is still written: one key=value counter per
// line, then one fault= line per recorded fault.
void SaveDevice(const SimConfig& config, GadgetDevice& device)
{
    SimFirmware& firmware = device.Firmware();
    std::string error;
    if (!firmware.SaveFlash(ImagePath(config, device.Index(), ".bin"), &error))
        std::fprintf(stderr, "kt7-gadget: %s\n", error.c_str());
    std::ofstream status(ImagePath(config, device.Index(), ".status"));
    status << "reports=" << device.ReportCount() << "\n"
           << "resets=" << device.ResetCount() << "\n"
           << "reports_since_attach=" << device.ReportsSinceAttach() << "\n"
           << "seconds_since_attach=" << device.SecondsSinceAttach() << "\n"
           << "ends=" << firmware.EndCount() << "\n"
           << "erases=" << firmware.EraseCount() << "\n"
           << "writes=" << firmware.WriteCommandCount() << "\n"
           << "ignored=" << firmware.IgnoredReports() << "\n";
    for (const std::string& fault : firmware.Faults())
        status << "fault=" << fault << "\n";
}

// Exit code 2 marks a command-line error, the same code main returns when the options fail to
// parse.
int Usage()
{
    std::fprintf(stderr, "usage: kt7-gadget [--configfs DIR] [--ready FILE] [OPTIONS]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string configFs = "/sys/kernel/config";
    std::string readyFile;
    std::string options;
    // --configfs and --ready take the next argument only if there is one, so a trailing "--ready"
    // falls through to the '-' branch and exits with usage; a second positional argument also
    // exits with usage.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--configfs" && i + 1 < argc)
            configFs = argv[++i];
        else if (arg == "--ready" && i + 1 < argc)
            readyFile = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (options.empty())
            options = arg;
        else
            return Usage();
    }

    SimConfig config;
    std::string error;
    if (!ParseSimConfig(options, &config, &error)) {
        std::fprintf(stderr, "kt7-gadget: %s\n", error.c_str());
        return 2;
    }
    if (!config.traceFile.empty())
        std::fprintf(stderr, "kt7-gadget: trace= is not supported; ignored\n");

    const std::vector<std::string> controllers = ListDeviceControllers();
    // The other gadgets take the first controllers and the kt7 devices the ones after them. With
    // others=1 and devices=2, other0 uses controllers[0] and kt7-0 and kt7-1 use [1] and [2].
    const size_t needed = static_cast<size_t>(config.others + config.devices);
    if (controllers.size() < needed) {
        std::fprintf(stderr, "kt7-gadget: %zu USB device controllers needed, %zu present (load dummy_hcd num=%zu)\n",
                     needed, controllers.size(), needed);
        return 1;
    }

    // Held in unique_ptrs so that each gadget is unbound and removed by its destructor when main
    // returns, including on the early error returns below.
    std::vector<std::unique_ptr<ConfigFsGadget>> others;
    for (int i = 0; i < config.others; ++i) {
        auto gadget = std::make_unique<ConfigFsGadget>(configFs, "other" + std::to_string(i), controllers[i]);
        if (!gadget->Create(kOtherVendorId, kOtherProductId, 0x0100, &error) || !gadget->Bind(&error)) {
            std::fprintf(stderr, "kt7-gadget: other device %d: %s\n", i, error.c_str());
            return 1;
        }
        others.push_back(std::move(gadget));
    }

    std::vector<std::unique_ptr<GadgetDevice>> devices;
    for (int i = 0; i < config.devices; ++i) {
        auto gadget = std::make_unique<ConfigFsGadget>(configFs, "kt7-" + std::to_string(i),
                                                       controllers[config.others + i]);
        gadget->SetSerialNumber(config.SerialOf(i));
        auto device = std::make_unique<GadgetDevice>(i, std::move(gadget), config.ReleaseOf(i), config.versionText,
                                                     FaultsOf(config, i));
        if (!config.flashDir.empty()) {
            struct stat info;
            const std::string image = ImagePath(config, i, ".bin");
            // An image is loaded only if the file exists, so a missing file means fresh flash; an
            // existing image that fails to load aborts. Loading comes before Start.
            if (::stat(image.c_str(), &info) == 0 && !device->Firmware().LoadFlash(image, &error)) {
                std::fprintf(stderr, "kt7-gadget: device %d: %s\n", i, error.c_str());
                return 1;
            }
        }
        if (!device->Start(&error)) {
            std::fprintf(stderr, "kt7-gadget: device %d: %s\n", i, error.c_str());
            return 1;
        }
        devices.push_back(std::move(device));
    }

    // Installed only after every gadget is attached; a signal arriving earlier gets its default
    // action.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    // Written only once all devices are attached, and it holds their count, so a waiting process
    // knows it can start.
    if (!readyFile.empty())
        std::ofstream(readyFile) << devices.size() << "\n";
    std::fprintf(stderr, "kt7-gadget: %zu device(s) attached\n", devices.size());

    std::vector<std::thread> threads;
    // One thread per device. The lambda refers to the vector's element, which stays put because
    // devices is not changed again until after the joins.
    for (auto& device : devices)
        threads.emplace_back([&device] { device->Run(g_stop); });
    for (std::thread& thread : threads)
        thread.join();

    // Saving happens only after every thread has joined, so no Run loop is still using the
    // firmware.
    if (!config.flashDir.empty()) {
        for (auto& device : devices)
            SaveDevice(config, *device);
    }
    // Locals are destroyed in reverse order: devices go before others, and each gadget's
    // destructor then unbinds and removes it.
    return 0;
}
