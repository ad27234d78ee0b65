#pragma once
// The packages of a run of several devices side by side (kt7-flash's
// --parallel and --watch): which file each is, said once as it is first
// loaded, and a package that cannot be used refused once, before any device
// is touched, rather than by every device that takes it.

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "package/PackageShelf.h"
#include "hidbackend/HidBackend.h"

// Says each package a run uses the first time it is loaded (its path and the
// start of its SHA-256, and a file of its name passed over), whichever
// worker loads it; a package replaced during a watch is said again. Given to
// every shelf of the run (PackageShelf::LoadSeen).
class PackagesInUse {
public:
    // `say` gets a line at a time, from any worker's thread. Packages not
    // among `expected` (when it is not empty) are not said: they are refused.
    PackagesInUse(std::function<void(const std::string&)> say, std::vector<std::string> expected);
    void operator()(const PackageLoad& load);
    PackageShelf::LoadSeen Seen();

private:
    std::function<void(const std::string&)> m_say;
    const std::vector<std::string> m_expected;
    std::mutex m_mutex;
    std::set<std::string> m_said;  // path and SHA-256
};

// Loads on `shelf` the package of every kind among `devices`, and without
// devices the generic package when it is there. The message of the first
// that cannot be used (not loaded, or not one of `expected`); empty when
// every one can.
std::string RefusedPackage(PackageShelf& shelf, const std::vector<HidDeviceInfo>& devices,
                           const std::vector<std::string>& expected);
