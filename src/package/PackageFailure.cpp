/*
 * Turns a PackageProblem into its explanation and builds the message-box texts. Each text is the
 * fixed message, a "path：explanation" line, a device-specific line when a release text chose the
 * file, and for a missing package one line per searched place plus a near-name hint.
 * ProblemOfParserMessage maps a parser's message text back to a problem kind.
 */
#include "package/PackageFailure.h"

#include <cstring>

#include "platform/SystemPath.h"
#include "texts/UserTexts.h"

namespace {

const char* Explanation(PackageProblem problem)
{
    switch (problem) {
    case PackageProblem::kNotFound:
        return kFileNotFound;
    case PackageProblem::kNotRegularFile:
        return kFileNotRegular;
    case PackageProblem::kPermissionDenied:
        return kFilePermissionDenied;
    case PackageProblem::kUnreadable:
        return kFileUnreadable;
    case PackageProblem::kTooBig:
        return kFileTooBig;
    case PackageProblem::kTooShort:
        return kFileTooShort;
    case PackageProblem::kDamaged:
        return kFileDamaged;
    case PackageProblem::kNoMemory:
        return kFileNoMemory;
    case PackageProblem::kNone:
        break;
    }
    // kNone, or any value outside the listed ones, gives an empty explanation.
    return "";
}

} // namespace

PackageProblem ProblemOfParserMessage(const char* message)
{
    if (!message)
        return PackageProblem::kNone;
    // Messages are matched by their text with strcmp, not by pointer. Any other non-null message,
    // such as a failed package check, counts as damage.
    if (std::strcmp(message, kMsgPackageTooBig) == 0)
        return PackageProblem::kTooBig;
    if (std::strcmp(message, kMsgNoMemoryForPackage) == 0 || std::strcmp(message, kMsgNoMemoryForMap) == 0)
        return PackageProblem::kNoMemory;
    // The parser returns a read error for a file shorter than its key block, so the file is too
    // short.
    if (std::strcmp(message, kMsgPackageReadError) == 0)
        return PackageProblem::kTooShort;
    return PackageProblem::kDamaged;
}

std::string PackageFailureText(const PackageFailure& failure, const std::string& path, const char* releaseText)
{
    std::string text = failure.message ? failure.message : "";
    // Without a problem there is no file line, only the message itself.
    if (failure.problem == PackageProblem::kNone)
        return text;
    text += "\n" + path + "：" + Explanation(failure.problem);
    if (releaseText && releaseText[0] != '\0')
        text += DeviceSpecificFileText(releaseText);
    return text;
}

std::string PackageNotFoundText(const PackageFailure& failure, const std::vector<std::string>& searched,
                                const std::string& nearName, const char* releaseText)
{
    std::string text = failure.message ? failure.message : "";
    for (const std::string& path : searched)
        text += "\n" + path + "：" + kFileNotFound;
    if (releaseText && releaseText[0] != '\0')
        text += DeviceSpecificFileText(releaseText);
    if (!nearName.empty())
        text += "\n" + NearNamedPackageText(nearName, PathToUtf8(PathFromUtf8(searched.front()).filename()));
    return text;
}
