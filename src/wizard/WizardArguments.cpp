/*
 * Turns the wizard's arguments into WizardArguments with CLI11: help yields the help text, a
 * refused or extra argument yields nullopt with the reason in `error`, and anything else yields
 * the flags and the package choice.
 */
#include "wizard/WizardArguments.h"

#include <CLI/CLI.hpp>

std::optional<WizardArguments> ParseWizardArguments(const std::vector<std::string>& arguments, std::string* error)
{
    WizardArguments taken;
    CLI::App app("", "kt7-updater");
    app.get_formatter()->column_width(17);
    app.set_help_flag("-h,--help", "this text");
    // Extra arguments are kept rather than refused here, so the check after parsing names the
    // first one itself.
    app.allow_extras();
    // A path such as /media/u/KT7_Down.dat is an argument on Windows too, not a /option.
    app.allow_windows_style_options(false);
    app.add_flag("-v,--verbose", taken.verbose, "diagnostics on standard error too (or KT7_VERBOSE=1)");
    app.add_flag("--verify", taken.verify,
                 "read every area and control block back from the devices\n"
                 "after writing it; a device that holds something else fails");
    app.add_option("FILE|DIR", taken.packageChoice, "the package, or the folder that holds it")->type_name("");
    try {
        // CLI11's vector overload takes the arguments last one first, so the list is reversed
        // before it is parsed.
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::CallForHelp&) {
        taken.helpText = app.help();
        return taken;
    } catch (const CLI::ParseError& refused) {
        *error = refused.what();
        return std::nullopt;
    }
    if (!app.remaining().empty()) {
        *error = "unexpected argument " + app.remaining().front();
        return std::nullopt;
    }
    return taken;
}
