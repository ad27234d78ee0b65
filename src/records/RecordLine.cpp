/*
 * Converts a DeviceRecord to one JSON line of the records file and back. EncodeRecordLine writes
 * every field in a fixed order through JsonText and ends the line with '\n'. DecodeRecordLine
 * parses the line with ParseStrictJsonObject and then takes each field through Fields, which
 * checks that the field is present, of the right kind and in range, and keeps only the first
 * problem for *error. Schema and event are checked first, and decoding stops there when either is
 * wrong, so a line of another kind reports that and not a list of missing fields.
 */
#include "records/RecordLine.h"

#include <cctype>
#include <cstdint>

#include "records/JsonText.h"
#include "records/RecordTime.h"
#include "records/StrictJsonObject.h"

namespace {

constexpr char kEvent[] = "record";
constexpr int kMaxOffsetMinutes = 18 * 60;  // the widest UTC offsets in use
constexpr size_t kMaxResultLength = 32;

// Empty text passes, so callers that need content also check the size, as release and result do.
bool AllOf(std::string_view text, bool (*accepted)(char))
{
    for (char c : text)
        if (!accepted(c))
            return false;
    return true;
}

bool IsHexDigit(char c)
{
    // The cast to unsigned char keeps bytes above 0x7F out of isxdigit's undefined range; upper
    // and lower case are both accepted here.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsLowerHexDigit(char c)
{
    // Only lowercase is accepted: a package_sha256 containing "A" is refused, while a release of
    // "AB12" passes IsHexDigit.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsKeywordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '-';
}

// Takes the fields out of the parsed object one by one; the first that is
// missing or wrong names itself in the error.
class Fields {
public:
    using Kind = nlohmann::json::value_t;

    // Keeps references: the object and the error string must outlive the Fields. error may be
    // null, and then failures only clear Ok().
    Fields(const nlohmann::json& object, std::string* error) : m_object(object), m_error(error) {}

    bool Ok() const { return m_ok; }

    // A missing or non-string field gives empty text after Refuse records why; callers go on
    // reading, and Ok() decides at the end.
    std::string Text(const char* key)
    {
        const nlohmann::json* value = Get(key, Kind::string);
        return value ? value->get<std::string>() : std::string();
    }

    // An explicit null gives nullopt, while a missing key falls through to Text and is refused as
    // missing.
    std::optional<std::string> TextOrNull(const char* key)
    {
        const auto value = m_object.find(key);
        if (value != m_object.end() && value->is_null())
            return std::nullopt;
        return Text(key);
    }

    // ParseStrictJsonObject stores every number as signed 64-bit, so its numbers have kind
    // number_integer. An out-of-range value is still returned, but it makes Ok() false, so the
    // record is dropped.
    int64_t Integer(const char* key, int64_t low, int64_t high)
    {
        const nlohmann::json* value = Get(key, Kind::number_integer);
        if (!value)
            return 0;
        const int64_t number = value->get<int64_t>();
        if (number < low || number > high)
            Refuse(key, "out of range");
        return number;
    }

    bool Bool(const char* key)
    {
        const nlohmann::json* value = Get(key, Kind::boolean);
        return value && value->get<bool>();
    }

    void Require(bool condition, const char* key, const char* problem)
    {
        if (!condition)
            Refuse(key, problem);
    }

private:
    const nlohmann::json* Get(const char* key, Kind kind)
    {
        const auto value = m_object.find(key);
        if (value == m_object.end()) {
            Refuse(key, "missing");
            return nullptr;
        }
        if (value->type() != kind) {
            Refuse(key, "of the wrong kind");
            return nullptr;
        }
        return &*value;
    }

    // Only the first refusal is written: with "time" missing and "release" bad, *error reads
    // 'field "time" missing'.
    void Refuse(const char* key, const char* problem)
    {
        if (m_ok && m_error)
            *m_error = std::string("field \"") + key + "\" " + problem;
        m_ok = false;
    }

    const nlohmann::json& m_object;
    std::string* m_error;
    bool m_ok = true;
};

}  // namespace

std::string EncodeRecordLine(const DeviceRecord& r)
{
    const nlohmann::ordered_json line = {
        {"schema", kRecordSchema},
        {"event", kEvent},
        {"time", IsoUtcText(r.timeUtc)},
        {"utc_offset_min", r.utcOffsetMinutes},
        {"station", r.station},
        {"location", r.location},
        {"serial", TextOrNull(r.serial)},
        {"release", r.release},
        {"package", r.packageFile},
        {"package_sha256", r.packageSha256},
        {"firmware_version", r.firmwareVersion},
        {"voice_version", r.voiceVersion},
        {"data_version", r.dataVersion},
        {"update_time", r.updateTime},
        {"verify", r.verify},
        {"result", r.result},
        {"exit_code", r.exitCode},
        {"message", r.message},
        {"duration_ms", r.durationMs},
        {"attempt", r.attempt},
    };
    return JsonText(line) + "\n";
}

std::optional<DeviceRecord> DecodeRecordLine(std::string_view line, std::string* error)
{
    const std::optional<nlohmann::json> object = ParseStrictJsonObject(line, error);
    if (!object)
        return std::nullopt;
    Fields fields(*object, error);
    // The full int64 range lets any whole number through Integer, so only the comparison refuses:
    // a schema of 2 gives 'field "schema" not 1'.
    fields.Require(fields.Integer("schema", INT64_MIN, INT64_MAX) == kRecordSchema, "schema", "not 1");
    fields.Require(fields.Text("event") == kEvent, "event", "not \"record\"");
    // Returning here keeps a line of another event or schema from also reporting record fields it
    // does not have.
    if (!fields.Ok())
        return std::nullopt;

    DeviceRecord r;
    const std::optional<int64_t> time = ParseIsoUtcText(fields.Text("time"));
    // If "time" is missing, Text has already refused, and this Require's text is dropped because
    // the first reason is kept.
    fields.Require(time.has_value(), "time", "not a UTC time such as 2026-12-10T08:15:30Z");
    // value_or(0) only fills the field; a record with a bad time is discarded at the final Ok()
    // check.
    r.timeUtc = time.value_or(0);
    // The range is ±1080 minutes, so the int cast cannot truncate.
    r.utcOffsetMinutes = int(fields.Integer("utc_offset_min", -kMaxOffsetMinutes, kMaxOffsetMinutes));
    r.station = fields.Text("station");
    r.location = fields.Text("location");
    r.serial = fields.TextOrNull("serial");
    r.release = fields.Text("release");
    fields.Require(r.release.size() == 4 && AllOf(r.release, IsHexDigit), "release", "not 4 hex digits");
    r.packageFile = fields.Text("package");
    r.packageSha256 = fields.Text("package_sha256");
    // An empty hash is accepted; any other value must be exactly 64 of 0-9 and a-f.
    fields.Require(r.packageSha256.empty() || (r.packageSha256.size() == 64 && AllOf(r.packageSha256, IsLowerHexDigit)),
                   "package_sha256", "not 64 lowercase hex digits");
    r.firmwareVersion = fields.Text("firmware_version");
    r.voiceVersion = fields.Text("voice_version");
    r.dataVersion = fields.Text("data_version");
    r.updateTime = fields.Text("update_time");
    r.verify = fields.Bool("verify");
    r.result = fields.Text("result");
    // The result must be 1 to 32 characters of a-z and '-'; "Failed" is refused on its capital F.
    fields.Require(!r.result.empty() && r.result.size() <= kMaxResultLength && AllOf(r.result, IsKeywordCharacter),
                   "result", "not a short keyword");
    r.exitCode = int(fields.Integer("exit_code", 0, 255));
    r.message = fields.Text("message");
    r.durationMs = fields.Integer("duration_ms", 0, INT64_MAX);
    // Attempts count from 1, so 0 is out of range.
    r.attempt = int(fields.Integer("attempt", 1, 1000000));
    if (!fields.Ok())
        return std::nullopt;
    return r;
}
