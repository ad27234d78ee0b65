#pragma once
// The package file a device takes, by its release number: KT7_Down.dat for
// every generic release number, KT7_DownXXXX.dat for any other.

#include <cstdint>
#include <string>

struct PackagePlaces;

std::string PackageFileNameFor(uint16_t releaseNumber);

// The folder the packages are looked for in: where the generic package is
// found or first looked for (a named file's own folder).
std::string PackageFolder(const PackagePlaces& places);
