/*
 * Reads the window size with the TIOCGWINSZ ioctl; a failed call gives 0, as does a terminal
 * reporting no size.
 */
#include "cli/terminal/ConsoleColumns.h"

#include <sys/ioctl.h>

int ConsoleColumns(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

int ConsoleRows(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0)
        return size.ws_row;
    return 0;
}
