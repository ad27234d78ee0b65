#pragma once
// The wizard's own command line, the same for the Qt and the Windows faces:
//   kt7-updater [-v|--verbose] [--verify] [FILE|DIR]

#include <optional>
#include <string>
#include <vector>

struct WizardArguments {
    bool verbose = false;       // -v: diagnostics on standard error too
    bool verify = false;        // --verify: read every area and block back
    std::string packageChoice;  // the file or folder named; empty: none
    std::string helpText;       // -h, --help: the help to show; empty: none
};

// Parses the arguments after the program's name (and, on Qt, after Qt took
// its own); nullopt on anything else, with `error` naming the argument.
std::optional<WizardArguments> ParseWizardArguments(const std::vector<std::string>& arguments, std::string* error);
