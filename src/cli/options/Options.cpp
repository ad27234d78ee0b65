#include "cli/options/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "texts/UserTexts.h"

namespace {

// A usage error in our own words, thrown by a check out of CLI11's parse.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The verbs, as bits: the set of verbs an option goes with.
enum Verb : unsigned { kList = 1, kInfo = 2, kUpdate = 4, kStatus = 8, kRecords = 16 };
constexpr unsigned kPackageVerbs = kInfo | kUpdate | kStatus;
constexpr unsigned kEveryVerb = kList | kInfo | kUpdate | kStatus | kRecords;

struct VerbHelp {
    Verb verb;
    const char* name;
    const char* help;
};

// In the order --help lists them.
const VerbHelp kVerbs[] = {
    {kList, "list", kFlashHelpList},
    {kInfo, "info", kFlashHelpInfo},
    {kUpdate, "update", kFlashHelpUpdate},
    {kStatus, "status", kFlashHelpStatus},
    {kRecords, "records", kFlashHelpRecords},
};

// The names of the verbs in `verbs`, in the order --help lists them.
std::vector<std::string> VerbNames(unsigned verbs)
{
    std::vector<std::string> names;
    for (const VerbHelp& verb : kVerbs)
        if (verbs & verb.verb)
            names.push_back(verb.name);
    return names;
}

// A SHA-256 as 64 hex digits in either case, lowercased; empty for anything else.
std::string Sha256Argument(const std::string& text)
{
    if (text.size() != 64)
        return {};
    std::string hex;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return hex;
}

// The help's layout: "-v, --verbose", and the text from column 18.
class HelpLayout : public CLI::Formatter {
public:
    HelpLayout()
    {
        column_width(18);
        label("OPTIONS", kFlashHelpOptionsWord);
        label("SUBCOMMAND", kFlashHelpVerbWord);
        label("Positionals", kFlashHelpPackage);
    }
    // "用法：kt7-flash [选项] 动词": the heading in the help's language.
    std::string make_usage(const CLI::App* app, std::string name) const override
    {
        const std::string usage = CLI::Formatter::make_usage(app, std::move(name));
        const std::string english = "Usage:";
        const size_t at = usage.find(english);
        if (at == std::string::npos)
            return usage;
        const size_t after = at + english.size() + (usage.compare(at + english.size(), 1, " ") == 0 ? 1 : 0);
        return usage.substr(0, at) + kFlashHelpUsage + usage.substr(after);
    }
    // The groups' headings end in a full-width colon, as the help's language writes it.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        std::string help = CLI::Formatter::make_help(app, std::move(name), mode);
        for (const char* heading : {kFlashHelpOptions, kFlashHelpVerbs, kFlashHelpPackage}) {
            const std::string english = std::string("\n") + heading + ":\n";
            for (size_t at = help.find(english); at != std::string::npos; at = help.find(english, at))
                help.replace(at, english.size(), std::string("\n") + heading + "：\n");
        }
        return help;
    }
    // A blank line between the description and the usage.
    std::string make_description(const CLI::App* app) const override
    {
        const std::string description = CLI::Formatter::make_description(app);
        return description.empty() ? description : description + "\n";
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        std::string names = CLI::Formatter::make_option_name(option, positional);
        if (!positional)
            names = CLI::detail::find_and_replace(names, ",", ", ");
        return names;
    }
};

// The options of one verb's command. Every option is declared on every
// verb: where it goes, with its help; elsewhere hidden, and refused in words
// that name the verbs it goes with.
class VerbOptions {
public:
    VerbOptions(CLI::App& command, Verb verb, std::map<std::string, std::string>& valueWords)
        : m_command(command), m_verb(verb), m_valueWords(valueWords)
    {
    }

    // `refusal` replaces OptionGoesWithText where the words differ.
    void Flag(unsigned verbs, const std::string& names, bool& value, const std::string& help,
              const std::string& refusal = {})
    {
        if (Takes(verbs, names, refusal))
            m_command.add_flag(names, value, help);
    }

    // --name VALUE; `what` says what VALUE is in the messages (OptionNeedsText).
    void Text(unsigned verbs, const std::string& name, const std::string& shown, const std::string& what,
              std::optional<std::string>& value, const std::string& help)
    {
        if (Takes(verbs, name))
            m_command.add_option(name, value, help)->option_text(shown)->check(Refusing(name, what));
    }

    // --name VALUE, repeatable; each value once, as `normal` gives it (empty: refused).
    void List(unsigned verbs, const std::string& name, const std::string& shown, const std::string& what,
              std::vector<std::string>& values, std::string (*normal)(const std::string&), const std::string& help,
              const std::string& refusal = {})
    {
        if (!Takes(verbs, name, refusal))
            return;
        const auto each = [&values, normal](const std::string& given) {
            const std::string value = normal(given);
            if (std::find(values.begin(), values.end(), value) == values.end())
                values.push_back(value);
        };
        const auto valid = [normal](std::string& given) {
            return normal(given).empty() ? std::string("refused") : std::string();
        };
        m_command.add_option(name, help)
            ->option_text(shown)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(Refusing(name, what, CLI::Validator(valid, "")))
            ->each(each);
    }

    void Count(unsigned verbs, const std::string& name, const std::string& shown, const std::string& what,
               int& value, const CLI::Validator& range, const std::string& help)
    {
        if (Takes(verbs, name))
            m_command.add_option(name, value, help)->option_text(shown)->check(Refusing(name, what, range));
    }

    void Package(unsigned verbs, std::optional<std::string>& file, const std::string& help)
    {
        if (verbs & m_verb)
            m_command.add_option("FILE|DIR", file, help)->type_name("");
    }

private:
    // Whether this verb takes the option; when it does not, the option is
    // declared hidden, with any value, and refused.
    bool Takes(unsigned verbs, const std::string& names, std::string refusal = {})
    {
        if (verbs & m_verb)
            return true;
        if (refusal.empty())
            refusal = OptionGoesWithText(names.substr(names.rfind(',') + 1), VerbNames(verbs));
        m_command
            .add_option(names, [refusal](const CLI::results_t&) -> bool { throw UsageError(refusal); })
            ->group("")
            ->expected(0, 1);
        return false;
    }

    // The check of an option's value: OptionNeedsText when it is empty,
    // OptionTakesText when `valid` refuses it. A missing value (CLI11's
    // ArgumentMismatch) says the first, too.
    CLI::Validator Refusing(const std::string& name, const std::string& what, CLI::Validator valid = {})
    {
        m_valueWords[name] = what;
        const auto check = [name, what, valid](std::string& value) -> std::string {
            if (value.empty())
                throw UsageError(OptionNeedsText(name, what));
            std::string copy = value;
            if (!valid(copy).empty())
                throw UsageError(OptionTakesText(name, what, value));
            return {};
        };
        return CLI::Validator(check, "");
    }

    CLI::App& m_command;
    Verb m_verb;
    std::map<std::string, std::string>& m_valueWords;
};

void DeclareOptions(VerbOptions& on, CliOptions& o)
{
    on.Package(kPackageVerbs, o.file, kFlashHelpPackageArgument);
    on.Text(kPackageVerbs, "--dir", "DIR", kValueFolder, o.dir, kFlashHelpDir);
    on.Flag(kUpdate, "--parallel", o.parallel, kFlashHelpParallel);
    on.Flag(kUpdate, "--verify", o.verify, kFlashHelpVerify);
    on.Flag(kUpdate, "--watch", o.watch, kFlashHelpWatch);
    on.List(kUpdate | kStatus, "--device", "LOC", kValueLocation, o.devices,
            [](const std::string& location) { return location; }, kFlashHelpDevice);
    on.List(kPackageVerbs, "--expect-sha256", "HEX", kValueSha256, o.expectedSha256, Sha256Argument,
            kFlashHelpExpectSha256);
    on.Count(kUpdate, "--retry", "N", RetryCountValueText(kMaxRetries), o.retry, CLI::Range(0, kMaxRetries),
             kFlashHelpRetry);
    on.Flag(kUpdate, "--bell", o.bell, kFlashHelpBell);
    on.Text(kUpdate | kRecords, "--records", "FILE", kValueFile, o.records, kFlashHelpRecordsFile);
    on.Flag(kUpdate, "--no-records", o.noRecords, kFlashHelpNoRecords);
    on.Text(kUpdate, "--station", "NAME", kValueName, o.station, kFlashHelpStation);
    on.Text(kRecords, "--since", "DATE", kValueDate, o.since, kFlashHelpSince);
    on.Flag(kRecords, "--csv", o.csv, kFlashHelpCsv);
    on.Flag(kList | kPackageVerbs, "--json", o.json, kFlashHelpJson, kUsageRecordsJson);
    on.Flag(kEveryVerb, "-v,--verbose", o.verbose, kFlashVerboseHelp);
}

// What no single option can check: the options given together.
std::optional<std::string> CombinationError(const CliOptions& options)
{
    if (options.file && options.dir)
        return kUsageFileAndDir;
    if (options.watch && options.json)
        return kUsageWatchJson;
    if (options.retry > 0 && !options.parallel)
        return kUsageRetryAlone;
    if (options.records && options.noRecords)
        return kUsageRecordsTwice;
    return std::nullopt;
}

// An argument no option or verb took.
std::string UnexpectedArgument(const std::string& argument, bool afterVerb)
{
    if (argument.starts_with("-"))
        return UnknownOptionText(argument);
    return afterVerb ? UnexpectedArgumentText(argument) : UnknownVerbText(argument);
}

// Options given before the verb (kt7-flash --parallel update) have always
// been taken: the verb is moved in front of them, so that the verb's own
// declarations read them. A value that follows an option needing one is not
// a verb; -h or --help before the verb asks for the program's help as it is.
std::vector<char*> VerbFirst(int argc, char** argv, const std::map<std::string, std::string>& valueWords)
{
    std::vector<char*> arguments(argv, argv + argc);
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string argument = arguments[i];
        if (argument == "-h" || argument == "--help")
            break;
        if (argument.starts_with("-")) {
            if (valueWords.count(argument) != 0)
                ++i;
            continue;
        }
        const bool isVerb = std::any_of(std::begin(kVerbs), std::end(kVerbs),
                                        [&](const VerbHelp& verb) { return argument == verb.name; });
        if (isVerb)
            std::rotate(arguments.begin() + 1, arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
    }
    return arguments;
}

// The option CLI11's message is about: it names the option first ("--device: ...").
std::string OptionNamed(const std::string& message)
{
    return message.substr(0, message.find(':'));
}

} // namespace

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error)
{
    CliOptions options;
    CLI::App app(kFlashHelpDescription, "kt7-flash");
    app.formatter(std::make_shared<HelpLayout>());
    app.option_defaults()->group(kFlashHelpOptions);
    app.set_help_flag("-h,--help", kFlashHelpHelp);
    // As before: an option given twice counts the last time (and a
    // repeatable one every time).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.require_subcommand(1);
    app.allow_extras();
    // A path such as /media/u/KT7_Down.dat is an argument on Windows too, not a /option.
    app.allow_windows_style_options(false);
    app.add_flag("-v,--verbose", options.verbose, kFlashVerboseHelp);
    std::map<std::string, std::string> valueWords;
    for (const VerbHelp& verb : kVerbs) {
        CLI::App* command = app.add_subcommand(verb.name, verb.help);
        command->group(kFlashHelpVerbs);
        command->get_help_ptr()->group(kFlashHelpOptions);
        command->footer(kFlashVerbHelpFooter);
        command->allow_extras();
        VerbOptions on(*command, verb.verb, valueWords);
        DeclareOptions(on, options);
    }

    app.footer(kFlashHelpFooter);

    CLI::App* verb = nullptr;
    std::string refused;
    try {
        std::vector<char*> verbFirst = VerbFirst(argc, argv, valueWords);
        app.parse(static_cast<int>(verbFirst.size()), verbFirst.data());
        verb = app.get_subcommands().front();
        options.verb = verb->get_name();
        options.parallel = options.parallel || options.watch;
        const std::vector<std::string> extra = verb->remaining();
        if (!app.remaining().empty())
            refused = UnexpectedArgument(app.remaining().front(), false);
        else if (!extra.empty())
            refused = UnexpectedArgument(extra.front(), true);
        else if (const std::optional<std::string> combination = CombinationError(options))
            refused = *combination;
    } catch (const CLI::CallForHelp&) {
        options.helpText = app.help();
        return options;
    } catch (const CLI::RequiredError&) {
        refused = app.remaining().empty() ? kUsageNoVerb : UnexpectedArgument(app.remaining().front(), false);
    } catch (const CLI::ArgumentMismatch& mismatch) {
        const std::string name = OptionNamed(mismatch.what());
        const auto words = valueWords.find(name);
        refused = words != valueWords.end() ? OptionNeedsText(name, words->second) : CommandLineFaultText(mismatch.what());
    } catch (const CLI::ParseError& other) {
        refused = CommandLineFaultText(other.what());
    } catch (const UsageError& usage) {
        refused = usage.what();
    }
    if (refused.empty())
        return options;
    if (!verb && !app.get_subcommands().empty())
        verb = app.get_subcommands().front();
    *error = UsageText(refused, verb ? verb->get_name() : std::string());
    return std::nullopt;
}
