/*
 * PackagesInUse announces each expected package once per path and SHA-256 pair, from whichever
 * worker thread loads it. RefusedPackage checks every package the run needs on the shared shelf
 * before any device is touched.
 */
#include "wizard/RunPackages.h"

#include <algorithm>

#include "hid/DeviceKind.h"
#include "package/ExpectedPackage.h"
#include "texts/UserTexts.h"

PackagesInUse::PackagesInUse(std::function<void(const std::string&)> say, std::vector<std::string> expected)
    : m_say(std::move(say)), m_expected(std::move(expected))
{
}

void PackagesInUse::operator()(const PackageLoad& load)
{
    if (!load || !IsExpectedPackage(load.package->sha256, m_expected))
        return;
    std::lock_guard lock(m_mutex);
    // The key joins path and hash, so the same path with new contents is announced again. The lock
    // is held during the m_say calls as well, which keeps each package's lines together.
    if (!m_said.insert(load.path + "\n" + load.package->sha256).second)
        return;
    m_say(PackageInUseText(load.path, load.package->sha256));
    if (!load.passedOver.empty())
        m_say(PassedOverPackageText(load.passedOver));
}

PackageShelf::LoadSeen PackagesInUse::Seen()
{
    // The lambda captures this, so the PackagesInUse must outlive every shelf it is given to.
    return [this](const PackageLoad& load) { (*this)(load); };
}

std::string RefusedPackage(PackageShelf& shelf, const std::vector<HidDeviceInfo>& devices,
                           const std::vector<std::string>& expected)
{
    std::vector<std::string> releaseTexts;
    for (const HidDeviceInfo& device : devices) {
        const std::string text = ReleaseTextOf(KindOf(device.releaseNumber));
        if (std::find(releaseTexts.begin(), releaseTexts.end(), text) == releaseTexts.end())
            releaseTexts.push_back(text);
    }
    const bool anyDevice = !devices.empty();
    // With no devices, the empty release text is the one loaded; if it is not found it is
    // tolerated below, but a damaged or unexpected one is still refused.
    if (!anyDevice)
        releaseTexts.push_back("");
    for (const std::string& text : releaseTexts) {
        const PackageLoad load = RefuseUnexpectedPackage(shelf.For(text), expected);
        // With no device yet, a generic package that is not there may never be needed.
        if (!load && (anyDevice || load.found))
            return load.message;
    }
    return {};
}
