/*
 * Decides where a package file is looked for and what is reported when it is missing.
 * FindPackageFile turns PackagePlaces into candidate paths: the user's choice, or else the program
 * and current folders in the order currentFirst sets. It returns the first candidate that holds
 * something other than a folder, along with every path searched. NearNamedFile scans those paths'
 * folders for a file whose name differs only in case or by a copy mark. FindBootloaderImage
 * prefers an image beside the package to one in the program folder.
 */
#include "package/PackageSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/SystemPath.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    // Any filesystem error counts as not a folder.
    return fs::is_directory(path, error);
}

// Anything but a folder counts: the loader then says what is wrong with it.
bool IsPresentFile(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error) && !fs::is_directory(path, error);
}

} // namespace

PackageLocation FindPackageFile(const PackagePlaces& places, const std::string& fileName)
{
    std::vector<fs::path> candidates;
    bool searchingFolders = false;
    if (!places.choice.empty()) {
        fs::path choice = (PathFromUtf8(places.currentDirectory) / PathFromUtf8(places.choice)).lexically_normal();
        // A choice that is not a folder is the package itself, used whatever its name. It counts
        // as found only if something other than a folder is there, and it never reports another
        // file of the same name.
        if (!IsFolder(choice))
            return {PathToUtf8(choice), IsPresentFile(choice), {PathToUtf8(choice)}, {}};
        // A chosen folder is searched for the package name alone; searchingFolders stays false, so
        // no passed-over file is reported.
        candidates.push_back(choice / PathFromUtf8(fileName));
    } else {
        searchingFolders = true;
        std::vector<std::string> folders = {places.programDirectory, places.currentDirectory};
        // currentFirst puts the current folder ahead of the program folder.
        if (places.currentFirst)
            std::swap(folders[0], folders[1]);
        for (const std::string& folder : folders) {
            if (folder.empty())
                continue;
            const fs::path candidate = (PathFromUtf8(folder) / PathFromUtf8(fileName)).lexically_normal();
            // Run from its own folder, the program looks there once.
            if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
                candidates.push_back(candidate);
        }
    }
    // With both folders empty, the bare file name is reported as the one place looked at, not
    // found.
    if (candidates.empty())
        return {fileName, false, {fileName}, {}};
    PackageLocation location;
    for (const fs::path& candidate : candidates)
        location.searched.push_back(PathToUtf8(candidate.lexically_normal()));
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!IsPresentFile(candidates[i]))
            continue;
        location.path = location.searched[i];
        location.found = true;
        // Only candidates after the chosen one are checked, and the first present one is kept as
        // the passed-over file.
        for (size_t j = i + 1; searchingFolders && j < candidates.size(); ++j)
            if (IsPresentFile(candidates[j]) && location.otherOfSameName.empty())
                location.otherOfSameName = location.searched[j];
        return location;
    }
    // If nothing was found, the first searched place stands as the path.
    location.path = location.searched.front();
    return location;
}

namespace {

std::string Lower(std::string text)
{
    // Each byte goes through unsigned char, so negative char values never reach tolower; the
    // lowered names are what the stem, extension and copy word are matched on.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What lies between the package's stem and ".dat" in a near name, spaces
// left out: nothing (another case), a copy's number "(1)", or a copy's word.
bool IsCopyMark(const std::string& between)
{
    std::string mark;
    for (const char c : between)
        if (c != ' ')
            mark += c;
    // An empty mark means the same name in another case, for example "kt7_down0123.DAT".
    if (mark.empty())
        return true;
    // A size above 2 rejects "()": there must be at least one digit between the parentheses, as in
    // "(1)".
    if (mark.size() > 2 && mark.front() == '(' && mark.back() == ')' &&
        std::all_of(mark.begin() + 1, mark.end() - 1, [](unsigned char c) { return std::isdigit(c); }))
        return true;
    // The text was lowered before it reached here, so "Copy" matches. For example, "KT7_Down0123 -
    // Copy.dat" leaves " - copy", whose mark "-copy" contains "copy".
    return mark.find("copy") != std::string::npos || mark.find("副本") != std::string::npos;
}

} // namespace

std::string NearNamedFile(const std::vector<std::string>& searched, const std::string& fileName)
{
    const std::string wanted = Lower(fileName);
    const size_t dot = wanted.rfind('.');
    // A name without a dot has no extension to match, so no near name is looked for.
    if (dot == std::string::npos)
        return {};
    const std::string stem = wanted.substr(0, dot);
    const std::string extension = wanted.substr(dot);
    for (const std::string& file : searched) {
        const fs::path folder = PathFromUtf8(file).parent_path();
        std::error_code error;
        // An empty parent means the relative current folder. An error while listing ends that
        // folder's scan quietly, and the next one is tried.
        for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = PathToUtf8(entry->path().filename());
            const std::string lower = Lower(name);
            // The exact name is skipped; only a name at least as long as the stem plus the
            // extension, starting and ending with them, is considered.
            if (name == fileName || lower.size() < stem.size() + extension.size() || !lower.starts_with(stem) ||
                !lower.ends_with(extension) || !IsPresentFile(entry->path()))
                continue;
            // The first match wins, in searched order and then in directory listing order, which
            // the filesystem decides.
            if (IsCopyMark(lower.substr(stem.size(), lower.size() - stem.size() - extension.size())))
                return PathToUtf8(entry->path().lexically_normal());
        }
    }
    return {};
}

std::string FindBootloaderImage(const std::string& packagePath, const std::string& programDirectory,
                                const std::string& imageName)
{
    // An empty package path skips straight to the program folder.
    if (!packagePath.empty()) {
        fs::path beside = PathFromUtf8(packagePath).parent_path() / PathFromUtf8(imageName);
        if (IsPresentFile(beside))
            return PathToUtf8(beside.make_preferred());
    }
    // Shown with the system's separators throughout (a no-op on Linux).
    return PathToUtf8((PathFromUtf8(programDirectory) / PathFromUtf8(imageName)).make_preferred());
}
