// Everything kt7-flash shows a person is in Chinese: its refusals, usage
// errors, help, results and the records' messages. A line without Chinese
// holds only what stays as it is: options, verbs, paths, numbers, names in
// capitals, and the package summary's and progress's own fixed labels.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ScopedColumns.h"
#include "support/PackageTestFiles.h"

namespace {

// U+2E80 to U+9FFF (CJK, its punctuation and kana) and U+FF00 to U+FFEF
// (full-width forms): a lead byte 0xE2 0xBA.. to 0xE9, or 0xEF 0xBC to 0xBF.
bool HoldsChinese(const std::string& line)
{
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(line[i]);
        const auto b1 = static_cast<unsigned char>(line[i + 1]);
        if ((b0 >= 0xE3 && b0 <= 0xE9) || (b0 == 0xE2 && b1 >= 0xBA) || (b0 == 0xEF && b1 >= 0xBC && b1 <= 0xBF))
            return true;
    }
    return false;
}

// Words that stay as they are: the verbs, and KT7_SIMULATE's keys as the
// help lists them.
const std::set<std::string> kKeptWords = {
    "list",  "info",   "update",  "status",  "records", "today",  "devices",    "release", "serial",
    "others", "version", "timing", "reattach", "arrive", "flash", "trace",      "unplug",  "drop",
    "stall", "noreattach", "noport", "badpage", "corrupt", "inbuf", "pause", "hidfail", "key", "value"};

// The package summary's and the progress line's labels, the design's own
// texts, kept exactly as they have always read.
const char* const kFixedLabels[] = {"Solution:", "Update Time:", "Software Ver:", "Firmware Ver:",
                                    "Voice Ver:", "Data Ver:", "Device:"};

// The first word of `line` in English, or "" when it has none.
std::string EnglishWord(const std::string& line)
{
    if (HoldsChinese(line))
        return {};
    for (const char* label : kFixedLabels)
        if (line.starts_with(label))
            return {};
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
        // Options, paths, file names, settings and numbers.
        if (token.starts_with("-") || token.find_first_of("/\\.=_0123456789$%") != std::string::npos)
            continue;
        std::string word;
        for (const char c : token)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                word += c;
        const bool capitals = word.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
        if (word.size() >= 2 && !capitals && kKeptWords.count(word) == 0)
            return word;
    }
    return {};
}

class OneLanguage : public CliPackageFolder {
protected:
    std::string Empty() const { return m_empty.Path(); }
    PackageTempDir m_empty;
};

TEST_F(OneLanguage, EveryLineShownIsChinese)
{
    const ScopedColumns columns("80");
    const std::string records = m_state.File("records.jsonl");
    WriteBytesToFile(records, {'{', '"', 'a'});  // a torn line: skipped with a warning
    const std::string wrongSha(64, 'a');
    struct Case {
        std::vector<std::string> args;
        std::string simulate;
    };
    const std::vector<Case> cases = {
        // Usage errors.
        {{}, "devices=1"},
        {{"flash"}, "devices=1"},
        {{"list", "--paralel"}, "devices=1"},
        {{"info", "--parallel"}, "devices=1"},
        {{"update", "--station"}, "devices=1"},
        {{"update", "--retry", "x"}, "devices=1"},
        {{"update", "--watch", "--json"}, "devices=1"},
        {{"update", "--expect-sha256", "12"}, "devices=1"},
        {{"info", m_dir.Path(), "--dir", m_dir.Path()}, "devices=1"},
        {{"records", "--since", "yesterday"}, "devices=1"},
        {{"list"}, "devices=x"},
        // The help.
        {{"--help"}, "devices=0"},
        {{"list", "--help"}, "devices=0"},
        {{"info", "--help"}, "devices=0"},
        {{"update", "--help"}, "devices=0"},
        {{"status", "--help"}, "devices=0"},
        {{"records", "--help"}, "devices=0"},
        // Refusals, results and the records.
        {{"update", "--dir", m_dir.Path(), "--device", "nowhere"}, "devices=2"},
        {{"update", "--dir", Empty()}, "devices=1"},
        {{"update", "--dir", m_dir.Path(), "--expect-sha256", wrongSha}, "devices=1"},
        {{"update", "--dir", m_dir.Path(), "--parallel", "--expect-sha256", wrongSha}, "devices=2"},
        {{"info", m_dir.Path()}, "devices=0"},
        {{"update", "--dir", m_dir.Path(), "--records", records}, "devices=2"},
        {{"update", "--dir", m_dir.Path(), "--records", m_dir.Path()}, "devices=1"},
        {{"records", "--records", records}, "devices=0"},
        {{"records", "--records", m_dir.Path()}, "devices=0"},
        {{"records", "--records", m_empty.File("none.jsonl")}, "devices=0"},
    };
    for (const Case& c : cases) {
        std::string command = "kt7-flash";
        for (const std::string& arg : c.args)
            command += " " + arg;
        SCOPED_TRACE(command + " (KT7_SIMULATE=" + c.simulate + ")");
        const CliRun run = RunCli(c.args, c.simulate, StateHome());
        std::istringstream lines(run.out + run.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(EnglishWord(line), "") << line;
    }
}

} // namespace
