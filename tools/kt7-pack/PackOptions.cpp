#include "PackOptions.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <functional>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "platform/RegularFile.h"

namespace {

// A refused value in kt7-pack's own words, thrown by a check out of CLI11's parse.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char kDescription[] =
    "Builds an update package: a 1024-byte key block followed by the scrambled\n"
    "payload (128-byte header, then the main program, voice and map areas, each\n"
    "padded with 0xFF to a multiple of 256 bytes). The check bytes are computed\n"
    "the way the update verifies them.";

const char kFooter[] =
    "Numbers are decimal or 0x-prefixed hexadecimal. Areas start on a 256-byte\n"
    "page at 0x40010000 or above, in the order main, voice, map, each in flash\n"
    "sectors (4096 bytes) of its own. On success it prints the file's size,\n"
    "its SHA-256 and where each area goes.\n"
    "\n"
    "Exit code 0 on success, 1 when the updater would refuse the package, the\n"
    "--out file exists (without --force) or cannot be written (nothing is\n"
    "written then), 2 on a bad command line.";

// The help's layout: "-h, --help", and the text from column 23.
class HelpLayout : public CLI::Formatter {
public:
    HelpLayout() { column_width(23); }
    // A blank line between the description and the usage.
    std::string make_description(const CLI::App* app) const override
    {
        return CLI::Formatter::make_description(app) + "\n";
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        return CLI::detail::find_and_replace(CLI::Formatter::make_option_name(option, positional), ",", ", ");
    }
};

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
    if (length < 0) {
        *why = file.OpenError() != 0 ? std::generic_category().message(file.OpenError()) : "not a regular file";
        return false;
    }
    bytes->resize(static_cast<size_t>(length));
    if (file.Read(bytes->data(), bytes->size()) != static_cast<ssize_t>(bytes->size())) {
        *why = "read error";
        return false;
    }
    return true;
}

// FILE@ADDR: the file's bytes, to go at the flash address.
PackageArea AreaArgument(const std::string& option, const std::string& value)
{
    size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0)
        throw UsageError(option + " wants FILE@ADDR, got '" + value + "'");
    std::string path = value.substr(0, at);
    std::optional<uint32_t> address = ParseNumber(value.substr(at + 1));
    if (!address)
        throw UsageError(option + ": bad flash address '" + value.substr(at + 1) + "'");
    PackageArea area;
    area.address = *address;
    if (std::string why; !ReadWholeFile(path, &area.data, &why))
        throw UsageError(option + ": cannot read '" + path + "': " + why);
    return area;
}

std::string TextArgument(const std::string& option, const std::string& value, size_t limit)
{
    if (value.size() > limit)
        throw UsageError(option + ": '" + value + "' is longer than " + std::to_string(limit) + " bytes");
    return value;
}

uint32_t NumberArgument(const std::string& option, const std::string& value)
{
    const std::optional<uint32_t> number = ParseNumber(value);
    if (!number)
        throw UsageError(option + ": bad number '" + value + "'");
    return *number;
}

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

    CLI::App app(kDescription, "kt7-pack");
    app.formatter(std::make_shared<HelpLayout>());
    app.set_help_flag("-h,--help", "show this text");
    app.footer(kFooter);
    // As before: an option given twice counts the last time.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    // A path such as /media/u/KT7_Down.dat is an argument on Windows too, not a /option.
    app.allow_windows_style_options(false);
    // Each option: its name, what its value looks like, its help, and what
    // the value is turned into (or refused with).
    const auto add = [&app](const std::string& name, const char* shown, const std::string& help,
                            std::function<void(const std::string&)> take) {
        app.add_option(name, help)->option_text(shown)->each(std::move(take));
    };
    add("--out", "FILE", "the package file to write (required); an existing one only with --force",
        [&](const std::string& value) { options->outPath = value; });
    app.add_flag("--force", options->force, "replace the --out file when it exists");
    add("--main", "FILE@ADDR", "main program image and its flash address (e.g. 0x40010000)",
        [&](const std::string& value) { contents.main = AreaArgument("--main", value); });
    add("--voice", "FILE@ADDR", "voice data image and its flash address",
        [&](const std::string& value) { contents.voice = AreaArgument("--voice", value); });
    add("--map", "FILE@ADDR", "map data image and its flash address",
        [&](const std::string& value) { contents.map = AreaArgument("--map", value); });
    const char* const versionOptions[3] = {"--main-version", "--voice-version", "--map-version"};
    const char* const versionHelp[3] = {"version text of the main program, at most 4 bytes",
                                        "version text of the voice data, at most 4 bytes",
                                        "version text of the map data, at most 4 bytes"};
    for (int i = 0; i < 3; ++i)
        add(versionOptions[i], "V", versionHelp[i], [&versions, i, name = std::string(versionOptions[i])](
                                                        const std::string& value) {
            versions[i] = TextArgument(name, value, 4);
        });
    add("--time", "TEXT", "update time shown in the summary, at most 10 bytes",
        [&](const std::string& value) { contents.updateTime = TextArgument("--time", value, sizeof(PackageHeader::updateTime)); });
    add("--map-scramble", "N", "leading map bytes scrambled in the map image (default 0)",
        [&](const std::string& value) { contents.mapScrambleLength = NumberArgument("--map-scramble", value); });
    add("--magic", "TEXT", "package magic, at most 8 bytes (default KT7USBZL)",
        [&](const std::string& value) { contents.magic = TextArgument("--magic", value, sizeof(PackageHeader::magic)); });
    add("--seed", "N", "make the key block from seed N instead of at random",
        [&](const std::string& value) { seed = NumberArgument("--seed", value); });

    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        options->helpText = app.help();
        return true;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // CLI11 names the option first: "--seed: 1 required TEXT missing".
        const std::string message = mismatch.what();
        *error = message.substr(0, message.find(':')) + " needs a value";
        return false;
    } catch (const CLI::ParseError& other) {
        *error = other.what();
        return false;
    } catch (const UsageError& refused) {
        *error = refused.what();
        return false;
    }
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        *error = (extra.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + extra + "'";
        return false;
    }

    if (options->outPath.empty()) {
        *error = "--out FILE is required";
        return false;
    }
    if (!contents.main && !contents.voice && !contents.map) {
        *error = "no area given: name at least the main program, --main FILE@ADDR";
        return false;
    }
    std::optional<PackageArea>* const areas[3] = {&contents.main, &contents.voice, &contents.map};
    for (int i = 0; i < 3; ++i) {
        if (!versions[i])
            continue;
        if (!*areas[i]) {
            *error = std::string(versionOptions[i]) + " given without its area";
            return false;
        }
        (*areas[i])->version = *versions[i];
    }
    uint64_t fileLength = kKeyBlockSize + kPackageHeaderSize + PaddedSize(contents.main) + PaddedSize(contents.voice) +
                          PaddedSize(contents.map);
    if (fileLength > kMaxPackageFileLength) {
        *error = "the package would be " + std::to_string(fileLength) + " bytes, more than the limit of " +
                 std::to_string(kMaxPackageFileLength);
        return false;
    }
    if (seed)
        contents.keyBlock = MakeKeyBlock(*seed);
    return true;
}
