/*
 * Falls back from the console's own size to a count in the environment to a fixed default, so
 * callers always get a positive size.
 */
#include "cli/terminal/TerminalWidth.h"

#include <cstdlib>

#include "cli/terminal/ConsoleColumns.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

// A positive count from the environment, or 0.
int CountFromEnvironment(const char* name)
{
    if (const char* text = std::getenv(name)) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // Only a whole decimal number from 1 to 9999 counts; trailing text, zero, negatives or
        // overflow fall through.
        if (end != text && *end == '\0' && value > 0 && value < 10000)
            return static_cast<int>(value);
    }
    return 0;
}

} // namespace

int TerminalRows(int fd)
{
    if (const int rows = ConsoleRows(fd); rows > 0)
        return rows;
    if (const int rows = CountFromEnvironment("LINES"); rows > 0)
        return rows;
    return kDefaultRows;
}

int TerminalColumns(int fd)
{
    if (const int columns = ConsoleColumns(fd); columns > 0)
        return columns;
    // COLUMNS gets the same checks as LINES in CountFromEnvironment.
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && value > 0 && value < 10000)
            return static_cast<int>(value);
    }
    return kDefaultColumns;
}
