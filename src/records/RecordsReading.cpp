/*
 * Reads the records file and splits it into decoded records and warnings for each line.
 * ReadRecordsFile opens the path through RegularFile, reads as many bytes as the length taken at
 * open and passes the text to ParseRecordsText. ParseRecordsText decodes each newline-ended,
 * non-blank line with DecodeRecordLine and turns a refusal into a warning with the line's number.
 * A missing file gives empty contents with no error, unlike an unreadable one.
 */
#include "records/RecordsReading.h"

#include <cerrno>
#include <system_error>

#include "platform/RegularFile.h"
#include "records/RecordLine.h"
#include "texts/UserTexts.h"

namespace {

bool IsBlank(std::string_view line)
{
    // Only spaces, tabs and CR count; an empty line, or a CRLF line break alone, is blank.
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

RecordsFileContents ParseRecordsText(std::string_view text)
{
    RecordsFileContents contents;
    size_t number = 0;
    while (!text.empty()) {
        // Line numbers start at 1 and count blank lines too, so a warning's number matches the
        // line in an editor.
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A last piece with no '\n' is a line whose write did not finish; it is warned about
        // unless blank, and never decoded.
        if (end == std::string_view::npos) {
            if (!IsBlank(line))
                contents.warnings.push_back({number, kRecordLinePartlyWritten});
            break;
        }
        if (IsBlank(line))
            continue;
        std::string error;
        if (std::optional<DeviceRecord> record = DecodeRecordLine(line, &error))
            contents.records.push_back(std::move(*record));
        else
            contents.warnings.push_back({number, RecordLineNotRecordText(error)});
    }
    return contents;
}

RecordsFileContents ReadRecordsFile(const std::string& path)
{
    RegularFile file(path);
    if (!file.IsOpen()) {
        RecordsFileContents none;
        // Not open but no errno means the path exists but is not a regular file; ENOENT falls
        // through and leaves error empty, so a missing file reads as no records.
        if (file.OpenError() == 0)
            none.error = RecordsUnreadableText(path, kRecordsNotRegularFile);
        else if (file.OpenError() != ENOENT)
            none.error = RecordsUnreadableText(path, std::generic_category().message(file.OpenError()));
        return none;
    }
    const int64_t length = file.Length();
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    const ssize_t got = file.Read(reinterpret_cast<uint8_t*>(text.data()), text.size());
    if (got < 0) {
        RecordsFileContents none;
        none.error = RecordsUnreadableText(path, kRecordsReadError);
        return none;
    }
    // A record appended since the length was taken is left for the next reading.
    text.resize(static_cast<size_t>(got));
    return ParseRecordsText(text);
}

std::string RecordWarningText(const std::string& path, const RecordWarning& warning)
{
    return RecordLineWarningText(path, warning.line, warning.problem);
}
