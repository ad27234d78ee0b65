#pragma once
// kt7-pack's command line.

#include <string>
#include <vector>

#include "package/PackageWriter.h"

struct PackOptions {
    std::string helpText;  // --help: the help to show; empty: none
    std::string outPath;
    bool force = false;  // an existing --out file may be replaced
    PackageSpec contents;
};

// Parses the arguments after the program name and reads the area files.
// Returns false with a message in `error` on bad input.
bool ParsePackOptions(const std::vector<std::string>& args, PackOptions* options, std::string* error);
