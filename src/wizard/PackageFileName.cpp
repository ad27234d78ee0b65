/*
 * Names a device's package file from its release number through its kind's release text, and takes
 * the packages' folder as the parent of wherever the generic package is found or looked for.
 */
#include "wizard/PackageFileName.h"

#include "hid/DeviceKind.h"
#include "package/LoadPackage.h"
#include "package/PackageSearch.h"
#include "platform/SystemPath.h"

std::string PackageFileNameFor(uint16_t releaseNumber)
{
    return PackageFileName(ReleaseTextOf(KindOf(releaseNumber)));
}

std::string PackageFolder(const PackagePlaces& places)
{
    const PackageLocation generic = FindPackageFile(places, kGenericPackageName);
    return PathToUtf8(PathFromUtf8(generic.path).parent_path());
}
