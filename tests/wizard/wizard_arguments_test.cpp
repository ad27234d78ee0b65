/*
 * Checks ParseWizardArguments: -v and --verify may come in any order with at most one package
 * path. A second path or an unknown option is refused with an "unexpected argument" error and no
 * value, and -h yields help text naming the options.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wizard/WizardArguments.h"

namespace {

using ::testing::HasSubstr;

// Both faces read kt7-updater [-v] [--verify] [FILE|DIR] through this one
// parser: the options in any order, one package at most, nothing else.
TEST(WizardArguments, TakesTheOptionsAndOnePackage)
{
    struct Case {
        std::vector<std::string> args;
        bool verify;
        std::string package;
        std::string error;  // empty: taken
    };
    // A non-ASCII package name passes through unchanged; a misspelt option is refused rather than
    // taken as the package.
    const Case cases[] = {
        {{}, false, "", ""},
        {{"--verify", "/media/u/KT7_Down.dat"}, true, "/media/u/KT7_Down.dat", ""},
        {{"升级包", "-v", "--verify"}, true, "升级包", ""},
        {{"a", "b"}, false, "", "unexpected argument b"},
        {{"--verfy"}, false, "", "unexpected argument --verfy"},
    };
    for (const Case& c : cases) {
        // Traces each case by its first argument, or by "none" when there is none.
        SCOPED_TRACE(c.args.empty() ? "none" : c.args.front());
        std::string error;
        const std::optional<WizardArguments> taken = ParseWizardArguments(c.args, &error);
        EXPECT_EQ(error, c.error);
        // When the arguments are refused, no value comes back, so only the error is checked.
        if (!c.error.empty()) {
            EXPECT_FALSE(taken);
            continue;
        }
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->verify, c.verify);
        EXPECT_EQ(taken->packageChoice, c.package);
    }
    std::string error;
    // -h is answered with a value holding the help text, not with an error.
    const std::optional<WizardArguments> help = ParseWizardArguments({"-h"}, &error);
    ASSERT_TRUE(help);
    EXPECT_THAT(help->helpText, HasSubstr("--verify"));
    EXPECT_THAT(help->helpText, HasSubstr("FILE|DIR"));
}

} // namespace
