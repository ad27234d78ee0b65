#pragma once
// kt7-flash info, decided: which package (a named file, else the one the
// first device takes, else the generic one), whether it loads, its first
// failing check, whether it is one of those expected, and what info shows
// of it: the summary's fields and where each area goes in flash.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunContext.h"

struct PackagePlaces;

// One area of the package, in programming order.
struct PackageAreaInfo {
    std::string name;  // "map", "voice", "main"
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t offset = 0;  // in the package's payload
    // The sectors it erases and the pages it writes; only for a package that
    // passed its checks: for any other the header's addresses may lie
    // outside flash altogether.
    bool placed = false;
    uint32_t firstSector = 0;
    uint32_t sectorCount = 0;
    uint32_t firstPage = 0;
    uint32_t pageCount = 0;
};

struct PackageInfo {
    // The package file, or where it was looked for.
    std::string path;
    // The message of a package that could not be loaded; empty when it loaded.
    std::string loadFailure;
    std::string summary;  // the welcome page's, lines separated by CR LF
    // Each text field of the header, decoded.
    std::string solution;
    std::string updateTime;
    std::string softwareVersion;
    std::string firmwareVersion;
    std::string voiceVersion;
    std::string dataVersion;
    std::vector<PackageAreaInfo> areas;  // the areas it holds, in programming order
    std::string checkFailure;            // the first failing check's message; empty: it passes
    std::string sha256;
    // The package carries the KT7.0 mark; one without it loads, but is not
    // called ready.
    bool marked = true;
    // A file of the package's name in the other folder searched, with other
    // contents, which was passed over; empty: none.
    std::string passedOver;
    // With expected SHA-256s: whether the package is one of them, and the
    // message that says it is not. nullopt: none were given.
    std::optional<bool> expected;
    std::string unexpectedMessage;
    // 0 for a package that loads, passes every check and is expected; 1 else.
    int exitCode = 0;
};

// `file`: the file or folder the user named, if any (`places` holds it too).
PackageInfo InspectPackage(RunContext& context, const PackagePlaces& places, const std::optional<std::string>& file,
                           const std::vector<std::string>& expectedSha256);
