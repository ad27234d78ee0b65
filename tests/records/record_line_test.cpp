/*
 * Tests the one-line record format in both directions. EncodeRecordLine writes a DeviceRecord as a
 * single newline-ended JSON object with fixed leading keys, and DecodeRecordLine must give back an
 * equal record or refuse with an error that names the field or token. The cases cover escaping of
 * any text, U+FFFD for invalid UTF-8, an absent serial written as null, and the decoder's strict
 * rules on kinds, ranges, duplicate keys and truncation. ParseStrictJsonObject is also tested on
 * its own for scalar values, every prefix of a line, and its key limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/RecordLine.h"
#include "records/RecordTime.h"
#include "records/StrictJsonObject.h"

namespace {

DeviceRecord SampleRecord()
{
    // Every field is given a value other than its default, so a field that the encoder drops or
    // the decoder misreads breaks the equality checks. The fingerprint is 64 lowercase hex digits,
    // the only form decoding accepts.
    DeviceRecord r;
    r.timeUtc = *ParseIsoUtcText("2026-12-10T08:15:30Z");
    r.utcOffsetMinutes = 480;
    r.station = "bench 1";
    r.location = "1-2.3";
    r.serial = "0001A3";
    r.release = "5512";
    r.packageFile = "KT7_Down.dat";
    r.packageSha256 = std::string(64, 'a');
    r.firmwareVersion = "V112";
    r.voiceVersion = "V205";
    r.dataVersion = "D318";
    r.updateTime = "2026-12-01";
    r.verify = true;
    r.result = kResultFailed;
    r.exitCode = 4;
    r.message = "区域3数据写入失败，请检查USB连接！";
    r.durationMs = 16020;
    r.attempt = 2;
    return r;
}

TEST(RecordLine, TextsOfEveryKindComeBackAsTheyWere)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // The same text goes into station, message and the optional serial, so required and optional
    // strings are both covered by each case.
    const Case cases[] = {
        {"quotes", "say \"ok\""},
        {"backslashes", R"(C:\records\)"},
        {"line breaks and tabs", "a\r\nb\tc"},
        {"other control characters", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0')},
        {"Chinese", "工位一"},
        {"four-byte character", "\xF0\x9F\x98\x80"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = SampleRecord();
        r.station = c.text;
        r.message = c.text;
        r.serial = c.text;
        const std::string line = EncodeRecordLine(r);
        ASSERT_EQ(line.back(), '\n');
        // The only newline is the final one, so line breaks inside the texts must be written as
        // escapes.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, whatever the texts hold";
        std::string error;
        // The newline is cut off here, while the no-serial check below decodes the line with it;
        // both forms must decode.
        const std::optional<DeviceRecord> back = DecodeRecordLine(std::string_view(line).substr(0, line.size() - 1), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }

    DeviceRecord noSerial = SampleRecord();
    // An absent serial must be written as JSON null, not left out or written as an empty string,
    // and must read back as absent.
    noSerial.serial.reset();
    noSerial.result = kResultSuccess;
    noSerial.message.clear();
    noSerial.verify = false;
    const std::string line = EncodeRecordLine(noSerial);
    EXPECT_NE(line.find("\"serial\":null"), std::string::npos) << line;
    EXPECT_EQ(DecodeRecordLine(line, nullptr), noSerial) << "the trailing newline is whitespace";
}

// Texts from a package or a device that are not valid UTF-8: each bad
// stretch becomes U+FFFD, and the line is still one record that reads back.
TEST(RecordLine, InvalidUtf8IsWrittenAsReplacementCharacters)
{
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* what;
        std::string text;
        std::string readBack;
    };
    // The expected texts show how bad bytes are counted. The cut-short E5 8D, valid up to where it
    // stops, gives one U+FFFD. In C0 AF and ED A0 80 no valid sequence runs through the bytes, so
    // each byte gives its own.
    const Case cases[] = {
        {"lone high byte", "M1\xff", "M1" + bad},
        {"stray continuation byte", "\x80x", bad + "x"},
        {"overlong slash", "\xC0\xAF", bad + bad},
        {"surrogate half", "\xED\xA0\x80", bad + bad + bad},
        {"character cut short at the end", "a\xE5\x8D", "a" + bad},
        {"cut short before a quote", "\xE5\"", bad + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = SampleRecord();
        r.message = c.text;
        std::string line;
        // Encoding must return a line, never throw, whatever bytes the message holds.
        ASSERT_NO_THROW(line = EncodeRecordLine(r));
        std::string error;
        const std::optional<DeviceRecord> back = DecodeRecordLine(line, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->message, c.readBack);
    }
}

TEST(RecordLine, LineCarriesSchemaAndEventFirst)
{
    const std::string line = EncodeRecordLine(SampleRecord());
    // rfind with position 0 tests only for a prefix, so the keys must appear in exactly this order
    // with no spaces between them.
    EXPECT_EQ(line.rfind(R"({"schema":1,"event":"record","time":"2026-12-10T08:15:30Z","utc_offset_min":480,)", 0), 0u)
        << line;
}

// Lines written by hand or by another program: what this version reads and
// what it refuses, each with the field named.
TEST(RecordLine, DecodingIsStrictAboutEveryField)
{
    const std::string good = EncodeRecordLine(SampleRecord());
    // Replaces the first match in the good line. A pattern that is not found records a failure and
    // gives back the line unchanged, so an outdated pattern cannot pass quietly as the good line.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string line = good;
        const size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? line : line.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string line;
        const char* error;  // null: decodes
    };
    // Errors are matched as substrings, so each case fixes the field or token named, not the full
    // wording. The limits shown: offset up to 1080 minutes (18 × 60), exit code 0 to 255, duration
    // at least 0, attempt at least 1, and numbers within int64, where 9223372036854775808 is one
    // past the maximum. A duplicate key is refused even when it is a known field.
    const Case cases[] = {
        {"as written", good, nullptr},
        {"an unknown field is passed over", with("\"attempt\"", "\"bench_note\":\"x\",\"attempt\""), nullptr},
        {"spaces between the tokens", with(",\"station\":", " , \"station\" : "), nullptr},
        {"escaped slash and \\u escapes",
         with("\"bench 1\"", R"("bench\/\u4e00\ud83d\ude00")"), nullptr},
        {"another schema", with("\"schema\":1", "\"schema\":2"), "field \"schema\" not 1"},
        {"another event", with("\"event\":\"record\"", "\"event\":\"result\""), "field \"event\" not \"record\""},
        {"time without its zone", with("08:15:30Z", "08:15:30"), "field \"time\""},
        {"time on a day that does not exist", with("2026-12-10T", "2026-02-30T"), "field \"time\""},
        {"offset past 18 hours", with(":480,", ":1081,"), "field \"utc_offset_min\" out of range"},
        {"release of 3 digits", with("\"5512\"", "\"512\""), "field \"release\""},
        {"release that is no hex", with("\"5512\"", "\"55G2\""), "field \"release\""},
        {"uppercase fingerprint", with(std::string(64, 'a'), std::string(64, 'A')), "field \"package_sha256\""},
        {"short fingerprint", with(std::string(64, 'a'), std::string(63, 'a')), "field \"package_sha256\""},
        {"result that is no keyword", with("\"failed\"", "\"Failed!\""), "field \"result\""},
        {"exit code past 255", with("\"exit_code\":4", "\"exit_code\":256"), "field \"exit_code\" out of range"},
        {"negative duration", with(":16020,", ":-1,"), "field \"duration_ms\" out of range"},
        {"attempt 0", with("\"attempt\":2", "\"attempt\":0"), "field \"attempt\" out of range"},
        {"verify as text", with("\"verify\":true", "\"verify\":\"yes\""), "field \"verify\" of the wrong kind"},
        {"a field missing", with("\"station\":\"bench 1\",", ""), "field \"station\" missing"},
        {"serial as a number", with("\"0001A3\"", "1"), "field \"serial\" of the wrong kind"},
        {"a key twice", with("\"attempt\"", "\"station\":\"x\",\"attempt\""), "key \"station\" given twice"},
        {"nested object", with("\"verify\":true", "\"verify\":{}"), "nested value"},
        {"fraction", with(":16020,", ":16020.5,"), "number that is not whole"},
        {"exponent", with(":16020,", ":1e3,"), "number that is not whole"},
        {"leading zero", with(":16020,", ":016020,"), "leading zero"},
        {"number past 64 bits", with(":16020,", ":9223372036854775808,"), "number out of range"},
        {"raw tab in a string", with("bench 1", "bench\t1"), "control character"},
        {"invalid UTF-8", with("bench 1", "bench\xff"), "invalid UTF-8"},
        {"overlong UTF-8", with("bench 1", "bench\xC0\xAF"), "invalid UTF-8"},
        {"lone surrogate escape", with("bench 1", R"(\udc00)"), "lone low surrogate"},
        {"high surrogate alone", with("bench 1", R"(\ud83dx)"), "high surrogate without its low half"},
        {"bad escape", with("bench 1", R"(\x41)"), "bad escape"},
        {"cut in a string", good.substr(0, good.find("bench") + 3), "string not closed"},
        {"cut after a value", good.substr(0, good.find(",\"station\"")), "',' or '}' missing"},
        {"cut in an escape", good.substr(0, good.find("\"station\"")) + "\"station\":\"ab\\", "string not closed"},
        {"text after the object", good + "x", "text after the object"},
        {"two objects on a line", good + good, "text after the object"},
        {"an array", "[1,2]", "not a JSON object"},
        {"empty line", "", "not a JSON object"},
        {"empty object", "{}", "field \"schema\" missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<DeviceRecord> record = DecodeRecordLine(c.line, &error);
        // Cases without an error only have to decode; their exact fields are covered by the
        // round-trip tests.
        if (!c.error) {
            EXPECT_TRUE(record) << error;
            continue;
        }
        EXPECT_FALSE(record);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(StrictJsonObject, ScalarsAreDecoded)
{
    std::string error;
    const std::optional<nlohmann::json> object = ParseStrictJsonObject(
        R"( {"s":"a\"b\\c\u00e9\n","n":-9223372036854775808,"m":9223372036854775807,"z":-0,"t":true,"f":false,"x":null} )",
        &error);
    ASSERT_TRUE(object) << error;
    ASSERT_EQ(object->size(), 7u);
    EXPECT_EQ(object->at("s"), "a\"b\\c\xC3\xA9\n");
    EXPECT_EQ(object->at("n").get<int64_t>(), INT64_MIN);
    EXPECT_EQ(object->at("m").get<int64_t>(), INT64_MAX);
    EXPECT_EQ(object->at("z").get<int64_t>(), 0);
    EXPECT_EQ(object->at("t"), true);
    EXPECT_TRUE(object->at("f").is_boolean());
    EXPECT_FALSE(object->at("f").get<bool>());
    EXPECT_TRUE(object->at("x").is_null());
    EXPECT_FALSE(object->contains("absent"));
    // An empty object is valid JSON and is accepted; the missing-field refusal comes from
    // DecodeRecordLine.
    EXPECT_TRUE(ParseStrictJsonObject("{}", nullptr));
}

// Every prefix of a line is refused without reading past it; the sanitizer
// build sees any read beyond the copy's end.
TEST(StrictJsonObject, EveryCutOfALineIsRefused)
{
    const std::string line = R"({"a":"x\u00e9\ud83d\ude00y","b":-12,"c":true,"d":null,"e":"工"})";
    for (size_t length = 0; length < line.size(); ++length) {
        const std::string cut = line.substr(0, length);
        std::string error;
        EXPECT_FALSE(ParseStrictJsonObject(cut, &error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
    EXPECT_TRUE(ParseStrictJsonObject(line, nullptr));
}

TEST(StrictJsonObject, KeysAreBounded)
{
    std::string many = "{";
    // The ternary adds a comma before every key except the first, giving k0 to k256: 257 keys, one
    // more than the limit.
    for (int i = 0; i < 257; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    many += "}";
    std::string error;
    EXPECT_FALSE(ParseStrictJsonObject(many, &error));
    EXPECT_NE(error.find("more than 256 keys"), std::string::npos) << error;
}

}  // namespace
