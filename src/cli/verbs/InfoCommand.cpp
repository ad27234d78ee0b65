/*
 * Runs the info verb. It inspects the package found in the given places and logs the verdict, then
 * reports it either as JSON or as text on standard output, with messages going through the
 * prompter. PrintSummary is also called by the update verb, and it turns the summary's CR LF pairs
 * into plain line ends.
 */
#include <cstdio>

#include "cli/json/InfoJson.h"
#include "cli/verbs/Commands.h"
#include "platform/Diagnostics.h"
#include "texts/UserTexts.h"
#include "wizard/PackageInfo.h"

namespace {

int RunInfoAsJson(const PackageInfo& found)
{
    // A package that would not load gets the error object instead of its description, and the exit
    // code is the inspection's either way.
    if (!found.loadFailure.empty())
        std::printf("%s\n", InfoErrorJson(found.path, found.loadFailure).c_str());
    else
        std::printf("%s\n", InfoJson(found).c_str());
    return found.exitCode;
}

} // namespace

void PrintSummary(const std::string& summary)
{
    std::string text;
    text.reserve(summary.size());
    for (size_t i = 0; i < summary.size(); ++i) {
        // Only a CR directly followed by LF is dropped, so "a\r\nb" prints as "a\nb" while a lone
        // CR stays.
        if (summary[i] == '\r' && i + 1 < summary.size() && summary[i + 1] == '\n')
            continue;
        text += summary[i];
    }
    std::printf("%s\n", text.c_str());
}

int RunInfoCommand(const CliOptions& options, RunContext& context, const PackagePlaces& places)
{
    const PackageInfo found = InspectPackage(context, places, options.file, options.expectedSha256);
    // The log keeps what was looked at, beside the update's lines.
    DiagPrintf(context.diagnostics, "kt7-flash info: %s: %s\n", found.path.c_str(),
               !found.loadFailure.empty()  ? "not loaded"
               : found.checkFailure.empty() ? "passes every check"
                                            : found.checkFailure.c_str());
    if (options.json)
        return RunInfoAsJson(found);
    // Nothing is printed for a package that did not load; the prompter carries the reason.
    if (!found.loadFailure.empty()) {
        context.prompter.ShowMessage(found.loadFailure);
        return found.exitCode;
    }
    if (!found.passedOver.empty())
        std::fprintf(stderr, "%s\n", PassedOverPackageText(found.passedOver).c_str());
    PrintSummary(found.summary);
    if (!found.marked)
        std::printf("%s\n", kNotMarkedKt7Text);
    std::printf("%s\n", InfoSha256Line(found.sha256).c_str());
    // The first failing check wins, then a package other than the expected one, then a missing
    // mark, and only then the ready text.
    std::printf("\n%s\n", !found.checkFailure.empty() ? found.checkFailure.c_str()
                         : found.expected == false  ? kInfoPassesButNotExpected
                         : !found.marked            ? kInfoPassesButNotMarked
                                                    : kInfoReadyText);
    // Which package it is, beside what it is: the summary stays on standard output.
    if (found.expected == false)
        context.prompter.ShowMessage(found.unexpectedMessage);
    return found.exitCode;
}
