#pragma once
// One JSON object whose values are all scalars (strings, whole numbers,
// true, false and null), as the records file's lines hold them. nlohmann's
// parser reads the text; what a record line never holds (nested values,
// fractions, numbers past 64 bits, a repeated key, text after the object) is
// refused as well, and every refusal gives its reason in a few words.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The object `text` holds (whitespace around it allowed), its numbers as
// signed 64-bit integers; none with the reason in *error when it is not one.
std::optional<nlohmann::json> ParseStrictJsonObject(std::string_view text, std::string* error);
