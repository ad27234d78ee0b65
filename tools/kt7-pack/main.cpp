// kt7-pack: builds an update package file from area images.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PackOptions.h"
#include "PackPlacement.h"
#include "PackReport.h"
#include "PackTexts.h"
#include "package/MapImage.h"
#include "package/PackageParser.h"
#include "package/PackageWriter.h"
#include "platform/InterruptGuard.h"
#include "platform/ProgramStart.h"
#include "platform/SystemPath.h"

namespace {

int Run(int argc, char** argv)
{
    IgnoreBrokenPipe();
    std::vector<std::string> args(argv + 1, argv + argc);
    PackOptions options;
    std::string error;
    if (!ParsePackOptions(args, &options, &error)) {
        std::fprintf(stderr, "%s\n", PackUsageText(error).c_str());
        return 2;
    }
    if (!options.helpText.empty()) {
        std::fputs(options.helpText.c_str(), stdout);
        return 0;
    }
    if (const std::optional<std::string> problem = AreaPlacementProblem(options.contents)) {
        std::fprintf(stderr, "%s\n", PackNothingWrittenText(*problem).c_str());
        return 1;
    }
    // The bytes go through the updater's own loader and checks before they
    // are written, so that a package it would refuse never lands on disk.
    const std::vector<uint8_t> file = BuildPackageFile(options.contents);
    LoadedPackage loaded;
    if (const char* refusal = ParsePackageFile(file.data(), file.size(), MakeMapRandomBlock(0), &loaded)) {
        std::fprintf(stderr, "%s\n", PackWouldRefuseText(refusal).c_str());
        return 1;
    }
    // A package is what a dealer hands out: one already there is replaced
    // only when that is what was asked for.
    std::error_code existence;
    if (!options.force && std::filesystem::exists(PathFromUtf8(options.outPath), existence)) {
        std::fprintf(stderr, "%s\n", PackExistsText(options.outPath).c_str());
        return 1;
    }
    if (bool created = false; !WritePackageBytes(options.outPath, file, &error, &created)) {
        const std::string text = created ? PackCannotWriteText(options.outPath, error)
                                         : PackCannotCreateText(options.outPath, error);
        std::fprintf(stderr, "%s\n", text.c_str());
        return 1;
    }
    std::fputs(PackReport(options.outPath, file, loaded.header).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever goes wrong underneath (memory for a huge input, say) ends
    // with a message, not an abort.
    try {
        UseUtf8Console();
        Utf8Arguments arguments(argc, argv);
        return Run(arguments.Count(), arguments.Values());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", PackFailedText(failure.what()).c_str());
        return 1;
    }
}
