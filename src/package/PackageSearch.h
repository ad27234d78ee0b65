#pragma once
// Where the update package and the boot-loader image are looked for. Path
// logic over the file system: folders are listed, no file is opened or read.

#include <string>
#include <vector>

struct PackagePlaces {
    std::string choice;            // the file or folder the user named; empty: none
    std::string programDirectory;  // the running program's folder; empty: unknown
    std::string currentDirectory;  // the process's working folder
    // A terminal is started in the user's folder, where a package just
    // downloaded lies: look there before the program's own folder. A window
    // keeps to the program's folder first.
    bool currentFirst = false;
};

struct PackageLocation {
    std::string path;    // the package file; when none was found, the first place looked at
    bool found = false;  // something that is not a folder lies at `path`
    // Every file looked at, in order (the named file alone when one was named).
    std::vector<std::string> searched;
    // A folder was searched and another one also holds a file of that name:
    // its path (whether it holds the same package is for a reader to tell).
    std::string otherOfSameName;
};

// A named file is the package whatever its name. A named folder, or without a
// choice the program's folder and the current folder (in the order
// `currentFirst` says), must hold `fileName`. A choice is never passed over
// for another place: a folder the user named that lacks the package is a
// failure, not a reason to load a package from somewhere else. A relative
// choice is taken from the current folder.
PackageLocation FindPackageFile(const PackagePlaces& places, const std::string& fileName);

// A file in the folders of `searched` whose name is near `fileName` without
// being it: another case, or a copy's mark such as "KT7_Down (1).dat" or
// "KT7_Down - Copy.dat" that a browser or a file manager adds. Its path, or
// empty. Another kind's package ("KT7_Down0100.dat") is not near.
std::string NearNamedFile(const std::vector<std::string>& searched, const std::string& fileName);

// `imageName` beside the package when it is there, else in the program's
// folder.
std::string FindBootloaderImage(const std::string& packagePath, const std::string& programDirectory,
                                const std::string& imageName);
