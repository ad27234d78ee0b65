/*
 * Parses one flat JSON object through nlohmann's SAX interface and refuses anything a record line
 * never holds. ParseStrictJsonObject runs json::sax_parse with a FlatObjectBuilder, which tracks
 * whether the parser is before, inside or after the object, and stores each scalar under the key
 * read just before it. Any event that is not allowed returns false, which stops the parse, and
 * Refuse keeps only the first reason. parse_error turns nlohmann's message into a short reason in
 * the words of the records' warnings.
 */
#include "records/StrictJsonObject.h"

#include <cstdint>
#include <utility>

namespace {

using nlohmann::json;

// Far more than a record has.
constexpr size_t kMaxKeys = 256;

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Gathers the object from the parser's events, and stops at the first one a
// record line never holds.
class FlatObjectBuilder final : public nlohmann::json_sax<json> {
public:
    explicit FlatObjectBuilder(std::string_view text) : m_text(text) {}

    json& Object() { return m_object; }
    const std::string& Error() const { return m_error; }

    bool null() override { return Value(nullptr); }
    bool boolean(bool value) override { return Value(value); }
    bool number_integer(number_integer_t value) override { return Value(value); }
    // Values above INT64_MAX are refused, so every stored number is signed: 9223372036854775808
    // gives "number out of range".
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value > static_cast<number_unsigned_t>(INT64_MAX))
            return Refuse("number out of range");
        return Value(static_cast<int64_t>(value));
    }
    // A whole number past 64 bits comes here as well.
    bool number_float(number_float_t, const string_t& text) override
    {
        // The number's text decides which reason applies: "1.0" and "1e3" are not whole, while
        // "18446744073709551616" has no '.', 'e' or 'E' and is out of range.
        return Refuse(text.find_first_of(".eE") == std::string::npos ? "number out of range"
                                                                      : "number that is not whole");
    }
    bool string(string_t& value) override { return Value(std::move(value)); }
    bool binary(binary_t&) override { return Refuse("not a JSON value"); }

    bool start_object(std::size_t) override
    {
        // Only the outermost object may open; an object inside it is refused as nested.
        if (m_place != Place::Before)
            return Refuse("nested value");
        m_place = Place::Inside;
        return true;
    }
    bool key(string_t& key) override
    {
        // The check runs before the key is stored, so the 257th distinct key is refused. A
        // repeated key is refused rather than overwriting the first value.
        if (m_object.size() == kMaxKeys)
            return Refuse("more than " + std::to_string(kMaxKeys) + " keys");
        if (m_object.contains(key))
            return Refuse("key \"" + key + "\" given twice");
        m_key = std::move(key);
        return true;
    }
    bool end_object() override
    {
        m_place = Place::After;
        return true;
    }
    bool start_array(std::size_t) override
    {
        return Refuse(m_place == Place::Before ? "not a JSON object" : "nested value");
    }
    // start_array always returns false, so the parser never reaches an end_array.
    bool end_array() override { return true; }  // never comes: arrays stop at their start

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override
    {
        // `position` counts the bytes read, one past the end when the text ran out.
        const size_t at = position > 0 ? position - 1 : 0;
        // Reason needs to know whether the text ran out to tell an unclosed string from a bad
        // escape.
        return Refuse(Reason(position > m_text.size(), token, at, error.what()) + " (at byte " +
                      std::to_string(at) + ")");
    }

private:
    enum class Place { Before, Inside, After };

    // The key was stored by key() just before each value. A bare scalar at the top, such as "42",
    // arrives outside the object and is refused as not an object.
    bool Value(json value)
    {
        if (m_place != Place::Inside)
            return Refuse("not a JSON object");
        m_object[m_key] = std::move(value);
        return true;
    }

    // False, for returning; keeps the first reason.
    bool Refuse(std::string reason)
    {
        if (m_error.empty())
            m_error = std::move(reason);
        return false;
    }

    // nlohmann's message in the words of the records' warnings. The message
    // names the fault, quotes the text read ("; last read: '...'") and may
    // end with what was expected instead ("; expected ':'").
    std::string Reason(bool textEnded, const std::string& token, size_t at, std::string_view message) const
    {
        // Where the parser stood decides first: a fault before '{' or after '}' has one reason
        // whatever nlohmann says.
        if (m_place == Place::Before)
            return "not a JSON object";
        if (m_place == Place::After)
            return "text after the object";
        // The quoted text read is cut off, so a string whose content happens to contain a fault
        // phrase cannot match one.
        const std::string_view fault = message.substr(0, message.find("; last read: '"));
        // This runs before the table because a string that ends right after a backslash would
        // otherwise match "after backslash" and read as a bad escape.
        if (Has(fault, "missing closing quote") || (textEnded && Has(fault, "after backslash")))
            return "string not closed";
        static const std::pair<const char*, const char*> kStringFaults[] = {
            {"after backslash", "bad escape"},
            {"'\\u' must be followed by 4 hex digits", "bad \\u escape"},
            {"must follow U+D800..U+DBFF", "lone low surrogate"},
            {"must be followed by U+DC00..U+DFFF", "high surrogate without its low half"},
            {"control character", "control character in a string"},
            {"ill-formed UTF-8", "invalid UTF-8"},
        };
        for (const auto& [said, reason] : kStringFaults)
            if (Has(fault, said))
                return reason;
        const size_t expectedAt = message.rfind("; expected ");
        // 11 is the length of "; expected ", so expected holds only what follows it.
        const std::string_view expected = expectedAt == std::string_view::npos ? "" : message.substr(expectedAt + 11);
        if (expected == "':'")
            return "':' missing after a key";
        if (expected == "string literal")
            return "string expected";
        if (expected == "'}'") {
            // "0" and then more digits read as two numbers.
            const bool digitsAfterZero = !token.empty() && token[0] >= '0' && token[0] <= '9' &&
                                         at >= token.size() && m_text[at - token.size()] == '0';
            return digitsAfterZero ? "number with a leading zero" : "',' or '}' missing after a value";
        }
        if (Has(fault, "invalid number"))
            return "malformed number";
        return "not a JSON value";
    }

    // A view of the caller's text, which must outlive the builder; it is read only to look back
    // before a token.
    std::string_view m_text;
    Place m_place = Place::Before;
    json m_object = json::object();
    std::string m_key;
    std::string m_error;
};

}  // namespace

std::optional<nlohmann::json> ParseStrictJsonObject(std::string_view text, std::string* error)
{
    FlatObjectBuilder builder(text);
    // sax_parse parses strictly by default, so bytes after the object, other than whitespace,
    // reach parse_error and give "text after the object".
    if (json::sax_parse(text.begin(), text.end(), &builder))
        return std::move(builder.Object());
    // error may be null; the reason is then dropped.
    if (error)
        *error = builder.Error();
    return std::nullopt;
}
