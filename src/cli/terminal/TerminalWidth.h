#pragma once
// The width of the terminal behind a file descriptor.

// Its columns as the terminal reports them; else $COLUMNS; else 80.
int TerminalColumns(int fd);
// Its rows as the terminal reports them; else $LINES; else 24.
int TerminalRows(int fd);
