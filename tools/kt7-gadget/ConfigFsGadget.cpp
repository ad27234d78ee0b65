/*
 * Builds one USB HID gadget under configfs and takes it down again. Create writes the device
 * identity, the English strings, a configuration and an HID function under m_root, then links the
 * function into the configuration. Bind writes the controller name into UDC so the host sees an
 * attach, and Unbind detaches it again. m_created and m_bound record how far setup got, so Remove,
 * run by the destructor, can unbind first and then delete the link and directories, children
 * before parents. HidgDevicePath turns the function's device number into its /dev node through
 * sysfs.
 */
#include "ConfigFsGadget.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "SysFiles.h"

// Create writes these bytes unchanged into the function's report_desc; the two report counts of
// 0x40 must agree with kGadgetReportLength, which Create writes as report_length.
const std::vector<unsigned char> kGadgetReportDescriptor = {
    0x06, 0x00, 0xFF,  // usage page: vendor defined
    0x09, 0x01,        // usage 1
    0xA1, 0x01,        // collection: application
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8 bits
    0x95, 0x40,        //   report count 64
    0x09, 0x01,        //   usage 1
    0x81, 0x02,        //   input: data, variable, absolute
    0x95, 0x40,        //   report count 64
    0x09, 0x01,        //   usage 1
    0x91, 0x02,        //   output: data, variable, absolute
    0xC0,              // end collection
};

namespace {
// Relative to m_root; in configfs the name before the dot selects the function driver, so creating
// this directory makes an HID function instance.
const char kFunction[] = "functions/hid.usb0";
const char kConfig[] = "configs/c.1";

// Formats as "0x" plus four lowercase hex digits, for example 1 gives "0x0001"; seven characters
// and the terminator always fit the 8-byte buffer.
std::string Hex16(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}
}  // namespace

// The root becomes <configFsRoot>/usb_gadget/<name>; nothing touches the file system until Create.
ConfigFsGadget::ConfigFsGadget(std::string configFsRoot, std::string name, std::string udc)
    : m_root(std::move(configFsRoot) + "/usb_gadget/" + std::move(name)), m_udc(std::move(udc))
{
}

ConfigFsGadget::~ConfigFsGadget()
{
    // Cleans up whatever Create managed to build, including a partial tree left by a failed
    // Create.
    Remove();
}

bool ConfigFsGadget::Create(uint16_t vendorId, uint16_t productId, uint16_t releaseNumber, std::string* error)
{
    const std::string function = m_root + "/" + kFunction;
    const std::string config = m_root + "/" + kConfig;
    if (!MakeDirectory(m_root, error))
        return false;
    // Set as soon as the top directory exists, so a failure further down still lets Remove delete
    // the partial tree.
    m_created = true;
    // The && chain stops at the first failing step and leaves that step's message in error; 0x409
    // is the USB language ID for US English, and the serial step is skipped when no serial was
    // set.
    bool ok = WriteAttribute(m_root + "/idVendor", Hex16(vendorId), error) &&
              WriteAttribute(m_root + "/idProduct", Hex16(productId), error) &&
              WriteAttribute(m_root + "/bcdDevice", Hex16(releaseNumber), error) &&
              MakeDirectory(m_root + "/strings/0x409", error) &&
              WriteAttribute(m_root + "/strings/0x409/manufacturer", "kt7", error) &&
              WriteAttribute(m_root + "/strings/0x409/product", "kt7 simulated device", error) &&
              (m_serial.empty() || WriteAttribute(m_root + "/strings/0x409/serialnumber", m_serial, error)) &&
              MakeDirectory(config, error) &&
              MakeDirectory(function, error) &&
              WriteAttribute(function + "/protocol", "0", error) &&
              WriteAttribute(function + "/subclass", "0", error) &&
              WriteAttribute(function + "/report_length", std::to_string(kGadgetReportLength), error) &&
              WriteAttributeBytes(function + "/report_desc", kGadgetReportDescriptor.data(),
                                  kGadgetReportDescriptor.size(), error);
    if (!ok)
        return false;
    // Linking the function into the configuration is what enables it; it comes last, after every
    // function attribute has been written.
    if (::symlink(function.c_str(), (config + "/hid.usb0").c_str()) != 0) {
        *error = "can't link the HID function into " + config;
        return false;
    }
    return true;
}

bool ConfigFsGadget::Bind(std::string* error)
{
    // On failure m_bound stays false, so Remove will not try to unbind.
    if (!WriteAttribute(m_root + "/UDC", m_udc, error))
        return false;
    m_bound = true;
    return true;
}

bool ConfigFsGadget::Unbind(std::string* error)
{
    // A newline alone detaches the gadget from its controller.
    if (!WriteAttribute(m_root + "/UDC", "\n", error))
        return false;
    // Cleared only after the write succeeds, so a failed detach is retried by Remove.
    m_bound = false;
    return true;
}

// Returns an empty string if the dev attribute cannot be read, if the uevent file is missing, or
// if it has no DEVNAME line.
std::string ConfigFsGadget::HidgDevicePath() const
{
    // The function's "major:minor" names the node under /sys/dev/char.
    const std::string number = ReadAttribute(m_root + "/" + kFunction + "/dev");
    if (number.empty())
        return {};
    // For example, a dev value of "239:0" leads to /sys/dev/char/239:0/uevent, whose DEVNAME=hidg0
    // line gives /dev/hidg0.
    const std::string uevent = "/sys/dev/char/" + number + "/uevent";
    FILE* file = std::fopen(uevent.c_str(), "r");
    if (!file)
        return {};
    char line[256];
    std::string path;
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        if (text.rfind("DEVNAME=", 0) == 0) {
            // Skips the eight characters of "DEVNAME="; if several such lines appear, the last one
            // wins.
            path = "/dev/" + text.substr(8);
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
                path.pop_back();
        }
    }
    std::fclose(file);
    return path;
}

// Return values are ignored and m_created is cleared regardless, so each part is removed at most
// once on a best-effort basis.
void ConfigFsGadget::Remove()
{
    if (!m_created)
        return;
    std::string ignored;
    // The gadget is detached from its controller before its configuration is taken apart.
    if (m_bound)
        Unbind(&ignored);
    ::unlink((m_root + "/" + kConfig + "/hid.usb0").c_str());
    ::rmdir((m_root + "/strings/0x409").c_str());
    ::rmdir((m_root + "/" + kConfig).c_str());
    ::rmdir((m_root + "/" + kFunction).c_str());
    ::rmdir(m_root.c_str());
    m_created = false;
}

// ListDirectory's order is kept among names of equal length.
std::vector<std::string> ListDeviceControllers()
{
    // dummy_udc.2 before dummy_udc.10: shorter names first.
    std::vector<std::string> names = ListDirectory("/sys/class/udc");
    // Sorts by length alone: "dummy_udc.2" (11 characters) goes before "dummy_udc.10" (12), and
    // names of equal length keep their listed order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return names;
}
