/*
 * Turns kt7-pack's arguments into PackOptions using CLI11. Each option's callback converts its
 * value into the package contents; when it refuses a value it throws UsageError with kt7-pack's
 * own message, which ParsePackOptions catches along with CLI11's errors and turns into the error
 * string. After parsing, rules that involve several options are checked: --out is required, at
 * least one area must be given, each version needs its area, and the file must fit the length
 * limit. Area files are read completely while parsing, so an unreadable path fails the parse
 * itself. HelpLayout reshapes CLI11's help into the translated wording.
 */
#include "PackOptions.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <functional>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "PackTexts.h"
#include "platform/RegularFile.h"

namespace {

// A refused value in kt7-pack's own words, thrown by a check out of CLI11's parse.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The help's layout: "-h, --help", and the text from column 23.
class HelpLayout : public CLI::Formatter {
public:
    // Also relabels CLI11's "OPTIONS" word with kPackHelpOptionsWord.
    HelpLayout()
    {
        column_width(23);
        label("OPTIONS", kPackHelpOptionsWord);
    }
    // "用法：kt7-pack [选项]", and the options' heading with a full-width colon.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        // Each replacement changes only the first occurrence and does nothing if the text is
        // absent. The options heading is the group name set through option_defaults, followed by a
        // colon.
        std::string help = CLI::Formatter::make_help(app, std::move(name), mode);
        const auto replace = [&help](const std::string& from, const std::string& to) {
            if (const size_t at = help.find(from); at != std::string::npos)
                help.replace(at, from.size(), to);
        };
        replace("Usage: ", kPackHelpUsage);
        replace(std::string("\n") + kPackHelpOptions + ":\n", std::string("\n") + kPackHelpOptions + "：\n");
        return help;
    }
    // A blank line between the description and the usage.
    std::string make_description(const CLI::App* app) const override
    {
        return CLI::Formatter::make_description(app) + "\n";
    }
    // CLI11 joins an option's names with ",", so "-h,--help" becomes "-h, --help".
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        return CLI::detail::find_and_replace(CLI::Formatter::make_option_name(option, positional), ",", ", ");
    }
};

// Reads decimal, or hex after "0x"/"0X"; the whole text must be consumed. "0x10" gives 16 and
// "4096" gives 4096. "", "12ab", "-1" and values above 4294967295 give nullopt, and "0x" alone is
// read as decimal and fails at the 'x'.
std::optional<uint32_t> ParseNumber(const std::string& text)
{
    int base = 10;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (begin == end || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The file's bytes; false with the reason in `why` when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why)
{
    RegularFile file(path);
    int64_t length = file.Length();
    // A negative length with no open error means the path opened but is not a regular file.
    if (length < 0) {
        *why = file.OpenError() != 0 ? std::generic_category().message(file.OpenError()) : kPackNotRegularFile;
        return false;
    }
    bytes->resize(static_cast<size_t>(length));
    // A short read counts as a failure, so the area never holds a truncated file.
    if (file.Read(bytes->data(), bytes->size()) != static_cast<ssize_t>(bytes->size())) {
        *why = kPackReadError;
        return false;
    }
    return true;
}

// FILE@ADDR: the file's bytes, to go at the flash address.
PackageArea AreaArgument(const std::string& option, const std::string& value)
{
    size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0)
        throw UsageError(PackAreaValueText(option, value));
    std::string path = value.substr(0, at);
    std::optional<uint32_t> address = ParseNumber(value.substr(at + 1));
    // The address is checked before the file is read, so a bad address is reported without
    // touching the file.
    if (!address)
        throw UsageError(PackBadAddressText(option, value.substr(at + 1)));
    PackageArea area;
    area.address = *address;
    if (std::string why; !ReadWholeFile(path, &area.data, &why))
        throw UsageError(PackCannotReadText(option, path, why));
    return area;
}

// The limit counts bytes, not characters, so each UTF-8 character above ASCII uses more than one.
std::string TextArgument(const std::string& option, const std::string& value, size_t limit)
{
    if (value.size() > limit)
        throw UsageError(PackTooLongText(option, value, limit));
    return value;
}

uint32_t NumberArgument(const std::string& option, const std::string& value)
{
    const std::optional<uint32_t> number = ParseNumber(value);
    if (!number)
        throw UsageError(PackBadNumberText(option, value));
    return *number;
}

// Rounds up to whole 256-byte pages: 1000 bytes give 1024, 256 give 256, and an empty or absent
// area gives 0.
uint64_t PaddedSize(const std::optional<PackageArea>& area)
{
    constexpr uint64_t kPage = 256;
    return area ? (area->data.size() + kPage - 1) / kPage * kPage : 0;
}

} // namespace

bool ParsePackOptions(const std::vector<std::string>& args, PackOptions* options, std::string* error)
{
    PackageSpec& contents = options->contents;
    std::optional<std::string> versions[3];
    std::optional<uint32_t> seed;

    CLI::App app(kPackHelpDescription, "kt7-pack");
    app.formatter(std::make_shared<HelpLayout>());
    app.option_defaults()->group(kPackHelpOptions);
    app.set_help_flag("-h,--help", kPackHelpHelp);
    app.footer(kPackHelpFooter);
    // As before: an option given twice counts the last time.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Unknown arguments stay in remaining() instead of failing inside CLI11, so they get
    // kt7-pack's own message below.
    app.allow_extras();
    // A path such as /media/u/KT7_Down.dat is an argument on Windows too, not a /option.
    app.allow_windows_style_options(false);
    // Each option: its name, what its value looks like, its help, and what
    // the value is turned into (or refused with).
    const auto add = [&app](const std::string& name, const char* shown, const std::string& help,
                            std::function<void(const std::string&)> take) {
        app.add_option(name, help)->option_text(shown)->each(std::move(take));
    };
    add("--out", "FILE", kPackHelpOut,
        [&](const std::string& value) { options->outPath = value; });
    app.add_flag("--force", options->force, kPackHelpForce);
    add("--main", "FILE@ADDR", kPackHelpMain,
        [&](const std::string& value) { contents.main = AreaArgument("--main", value); });
    add("--voice", "FILE@ADDR", kPackHelpVoice,
        [&](const std::string& value) { contents.voice = AreaArgument("--voice", value); });
    add("--map", "FILE@ADDR", kPackHelpMap,
        [&](const std::string& value) { contents.map = AreaArgument("--map", value); });
    const char* const versionOptions[3] = {"--main-version", "--voice-version", "--map-version"};
    const char* const versionHelp[3] = {kPackHelpMainVersion, kPackHelpVoiceVersion, kPackHelpMapVersion};
    // versions[i] uses the same main, voice, map order as areas further down; i and the option
    // name are captured by value for each callback.
    for (int i = 0; i < 3; ++i)
        add(versionOptions[i], "V", versionHelp[i], [&versions, i, name = std::string(versionOptions[i])](
                                                        const std::string& value) {
            versions[i] = TextArgument(name, value, 4);
        });
    add("--time", "TEXT", kPackHelpTime,
        [&](const std::string& value) { contents.updateTime = TextArgument("--time", value, sizeof(PackageHeader::updateTime)); });
    add("--map-scramble", "N", kPackHelpMapScramble,
        [&](const std::string& value) { contents.mapScrambleLength = NumberArgument("--map-scramble", value); });
    add("--magic", "TEXT", kPackHelpMagic,
        [&](const std::string& value) { contents.magic = TextArgument("--magic", value, sizeof(PackageHeader::magic)); });
    add("--seed", "N", kPackHelpSeed,
        [&](const std::string& value) { seed = NumberArgument("--seed", value); });

    try {
        // CLI11's vector overload of parse expects the arguments in reverse order and takes them
        // from the back.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        // Help counts as success and skips every later check, so --help works on its own.
        options->helpText = app.help();
        return true;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // CLI11 names the option first: "--seed: 1 required TEXT missing".
        const std::string message = mismatch.what();
        *error = PackNeedsValueText(message.substr(0, message.find(':')));
        return false;
    } catch (const CLI::ParseError& other) {
        *error = PackCommandLineFaultText(other.what());
        return false;
    } catch (const UsageError& refused) {
        *error = refused.what();
        return false;
    }
    if (!app.remaining().empty()) {
        // Only the first leftover is reported: "--mian" is an unknown option, while "extra.bin" is
        // an unexpected argument.
        const std::string extra = app.remaining().front();
        *error = extra.rfind("-", 0) == 0 ? PackUnknownOptionText(extra) : PackUnexpectedArgumentText(extra);
        return false;
    }

    // These checks run after the parse, so they hold whatever order the options were given in.
    if (options->outPath.empty()) {
        *error = kPackOutRequired;
        return false;
    }
    if (!contents.main && !contents.voice && !contents.map) {
        *error = kPackNoArea;
        return false;
    }
    // Versions are attached only here, so a version option may come before its area on the command
    // line.
    std::optional<PackageArea>* const areas[3] = {&contents.main, &contents.voice, &contents.map};
    for (int i = 0; i < 3; ++i) {
        if (!versions[i])
            continue;
        if (!*areas[i]) {
            *error = PackVersionWithoutAreaText(versionOptions[i]);
            return false;
        }
        (*areas[i])->version = *versions[i];
    }
    // The key block and header plus each area padded to 256 bytes, all in 64 bits so the sum
    // cannot wrap before the comparison.
    uint64_t fileLength = kKeyBlockSize + kPackageHeaderSize + PaddedSize(contents.main) + PaddedSize(contents.voice) +
                          PaddedSize(contents.map);
    if (fileLength > kMaxPackageFileLength) {
        *error = PackTooBigText(fileLength, kMaxPackageFileLength);
        return false;
    }
    // Without --seed the key block keeps whatever PackageSpec holds by default.
    if (seed)
        contents.keyBlock = MakeKeyBlock(*seed);
    return true;
}
