#pragma once
// How many terminal columns UTF-8 text takes: Chinese and other wide
// characters take two, combining marks none, everything else one.

#include <string>
#include <string_view>

int DisplayWidth(std::string_view text);

// The longest start of `text` that takes at most `columns` columns, cut
// between characters.
std::string ClipToWidth(std::string_view text, int columns);
// The same, but a text that does not fit ends in "…" within `columns`, so
// that a reader sees that something was cut.
std::string ClipMarked(std::string_view text, int columns);
// A text that does not fit is cut before `tail`, its last part, which is
// kept whole (when there is room for it): a device's name at the end of a
// long sentence says more than the sentence's end.
std::string ClipKeepingTail(std::string_view text, std::string_view tail, int columns);

// `text` followed by spaces up to `columns` columns (unchanged when wider),
// so that columns of a table line up whatever the script of their texts.
std::string PadToWidth(std::string_view text, int columns);
