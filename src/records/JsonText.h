#pragma once
// JSON as kt7-flash --json and the records file write it: one line per
// value, fields in the order they were set. Bytes that do not belong to a
// valid UTF-8 character become U+FFFD, so that whatever a package's or a
// device's text fields hold, the output stays valid JSON and writing it
// never throws.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

inline std::string JsonText(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The text, or null when there is none.
inline nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}
