// kt7-flash records: what the bench has done, for the dealer or a spreadsheet.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/options/RecordsOptions.h"
#include "cli/terminal/ConsoleColumns.h"
#include "cli/verbs/Commands.h"
#include "platform/WallTime.h"
#include "records/RecordCounts.h"
#include "records/RecordCsv.h"
#include "records/RecordFilter.h"
#include "records/RecordTable.h"
#include "records/RecordsReading.h"
#include "texts/UserTexts.h"

namespace {

// Today's local date, taken from the current UTC seconds shifted by the offset in force at that
// instant; --since is parsed against it.
CivilDate Today()
{
    const int64_t now = WallTimeUtcSeconds();
    return LocalTimeOf(now, UtcOffsetMinutes(now)).date;
}

} // namespace

int RunRecordsCommand(const CliOptions& options)
{
    std::optional<CivilDate> since;
    // A --since that does not parse is a usage error; when no --since was given, since stays empty
    // and every record is kept.
    if (options.since && !(since = ParseSinceDate(*options.since, Today()))) {
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, UsageText(SinceRefusedText(*options.since), "records").c_str());
        return kExitUsage;
    }
    const std::string path = RecordsFileOf(options);
    // An empty path means there is no place for the records file, and it exits as unreadable
    // rather than as having no records.
    if (path.empty()) {
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, kNoRecordsPlaceText);
        return kExitRecordsUnreadable;
    }
    const RecordsFileContents contents = ReadRecordsFile(path);
    if (contents.error) {
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, contents.error->c_str());
        return kExitRecordsUnreadable;
    }
    // Warnings about the file go to standard error and do not stop the listing.
    for (const RecordWarning& warning : contents.warnings)
        std::fprintf(stderr, "%s%s\n", kFlashPrefix, RecordWarningText(path, warning).c_str());

    const std::vector<DeviceRecord> records = since ? RecordsSince(contents.records, *since) : contents.records;
    // CSV skips the empty-list message and the counts, so standard output holds only the CSV text.
    if (options.csv) {
        std::fputs(RecordsCsv(records).c_str(), stdout);
        return kExitSuccess;
    }
    if (records.empty()) {
        // With --since the message names the date; without it, the message gets an empty date
        // text.
        std::printf("%s\n", FlashNoRecordsText(path, since ? DateText(*since) : std::string()).c_str());
        return kExitSuccess;
    }
    // The table is fitted to the terminal's width, and the counts per result and per day follow
    // it.
    std::fputs(RecordsTable(records, ConsoleColumns(fileno(stdout))).c_str(), stdout);
    std::printf("\n%s", RecordCountsText(CountRecords(records)).c_str());
    return kExitSuccess;
}
