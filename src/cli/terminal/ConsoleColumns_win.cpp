#include "cli/terminal/ConsoleColumns.h"

#include <windows.h>

#include "platform/ConsoleOutput.h"

namespace {

// The visible window of the console behind `fd`, not its (often much larger)
// buffer; false when `fd` is not a console.
bool VisibleWindow(int fd, SMALL_RECT* window)
{
    CONSOLE_SCREEN_BUFFER_INFO info {};
    HANDLE handle = ConsoleBehind(fd);
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info))
        return false;
    *window = info.srWindow;
    return true;
}

} // namespace

int ConsoleColumns(int fd)
{
    SMALL_RECT window {};
    return VisibleWindow(fd, &window) ? window.Right - window.Left + 1 : 0;
}

int ConsoleRows(int fd)
{
    SMALL_RECT window {};
    return VisibleWindow(fd, &window) ? window.Bottom - window.Top + 1 : 0;
}
