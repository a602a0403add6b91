/*
 * Checks how command-line arguments become an Options value or an error text. The tests reach
 * parseArguments through the local parse helper, which supplies the program name, and then read
 * two things from the result: error, which is empty on success, and options. Successful parses are
 * checked field by field, and refused ones by their exact message together with options left
 * unset. The last test checks the usage text instead and parses nothing.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lunetta::desktop::Options;
using lunetta::desktop::parseArguments;
using lunetta::desktop::ParsedArguments;

ParsedArguments parse(std::vector<const char*> args) {
    // Stands in for argv[0], so parse({"--scale", "1"}) passes a count of 3. The vector is a
    // by-value copy, so the caller's list stays as it was. No null pointer follows the last
    // argument, unlike in main's argv, so the count alone marks the end.
    args.insert(args.begin(), "lunetta");
    return parseArguments(static_cast<int>(args.size()), args.data());
}

TEST(Options, NothingGivenMeansDefaults) {
    const auto p = parse({});
    EXPECT_EQ(p.error, "");
    EXPECT_FALSE(p.options.help);
    EXPECT_FALSE(p.options.scale);
    EXPECT_EQ(p.options.assets, "");
    EXPECT_EQ(p.options.data, "");
    EXPECT_FALSE(p.options.seed);
    EXPECT_FALSE(p.options.openUrls);
    EXPECT_FALSE(p.options.quitAfter);
    EXPECT_FALSE(p.options.screenshotAfter);
}

TEST(Options, EveryOptionInBothSpellings) {
    // The seed is 2^64 - 1, the largest value accepted, and would lose digits if it went through a
    // double. "/a b" and "a session.replay" check that a space inside one argument does not split
    // it. --screenshot-after takes two values, here "1" and "s.png".
    const auto p =
        parse({"--scale", "0.5", "--assets=/a b", "--data", "/d", "--seed=18446744073709551615",
               "--open-urls", "--quit-after", "2.5", "--screenshot-after", "1", "s.png",
               "--lose-context-after=0", "--help", "--record", "a session.replay",
               "--dump-at-exit=d.json", "--settings-at-exit", "s.json"});
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.scale, 0.5);
    EXPECT_EQ(o.assets, "/a b");
    EXPECT_EQ(o.data, "/d");
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_TRUE(o.openUrls);
    EXPECT_EQ(o.quitAfter, 2.5);
    EXPECT_EQ(o.screenshotAfter, 1.0);
    EXPECT_EQ(o.screenshotFile, "s.png");
    EXPECT_EQ(o.loseContextAfter, 0.0);
    EXPECT_EQ(o.recordFile, "a session.replay");
    EXPECT_EQ(o.dumpAtExit, "d.json");
    EXPECT_EQ(o.settingsAtExit, "s.json");

    // Swaps the spelling of --scale, --seed and --screenshot-after. With an equals sign only the
    // seconds are attached, and the file is still the next argument. --replay is tried here
    // because the first call has --record, and the two together are refused.
    const auto eq =
        parse({"--screenshot-after=3", "x.png", "--scale=2", "--seed", "0", "--replay=w.replay"});
    ASSERT_EQ(eq.error, "");
    EXPECT_EQ(eq.options.screenshotAfter, 3.0);
    EXPECT_EQ(eq.options.screenshotFile, "x.png");
    EXPECT_EQ(eq.options.scale, 2.0);
    EXPECT_EQ(eq.options.seed, 0u);
    EXPECT_EQ(eq.options.replayFile, "w.replay");
}

TEST(Options, TheLastOfARepeatedOptionWins) {
    const auto p = parse({"--scale", "1", "--scale", "0.25"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.scale, 0.25);
}

TEST(Options, BadArgumentsAreOneLineErrorsAndApplyNothing) {
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    // "--scale" alone lacks a value, while "--scale=" has an empty one that fails as a number,
    // hence the different messages. 18446744073709551616 is one past the largest seed, so it must
    // be refused rather than wrap to 0.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--scale=1", "extra"}, "unexpected argument 'extra'"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "--scale: '0' is not a number from 0.1 to 8"},
        {{"--scale", "9"}, "--scale: '9' is not a number from 0.1 to 8"},
        {{"--scale", "1x"}, "--scale: '1x' is not a number from 0.1 to 8"},
        {{"--scale", "nan"}, "--scale: 'nan' is not a number from 0.1 to 8"},
        {{"--scale="}, "--scale: '' is not a number from 0.1 to 8"},
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "+3"}, "--seed: '+3' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "--seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "1.5"}, "--seed: '1.5' is not a whole number from 0 to 18446744073709551615"},
        {{"--quit-after", "-1"}, "--quit-after: '-1' is not a number of seconds from 0 to 1000000"},
        {{"--quit-after", "inf"},
         "--quit-after: 'inf' is not a number of seconds from 0 to 1000000"},
        {{"--assets"}, "--assets needs a value"},
        {{"--data="}, "--data needs a non-empty value"},
        {{"--open-urls=yes"}, "--open-urls takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--screenshot-after", "1"}, "--screenshot-after needs SECONDS and FILE"},
        {{"--screenshot-after", "soon", "f.png"},
         "--screenshot-after: 'soon' is not a number of seconds from 0 to 1000000"},
        {{"--scale", "1", "--record", "a.replay", "--replay", "b.replay"},
         "--record and --replay cannot be used together"},
        {{"--record="}, "--record needs a non-empty value"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        EXPECT_EQ(p.error, c.error) << c.args.front();
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
        // Nothing parsed before the fault survives it.
        EXPECT_FALSE(p.options.scale) << c.args.front();
        // Only the "--help=1" row could set this.
        EXPECT_FALSE(p.options.help) << c.args.front();
    }
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = lunetta::desktop::kUsage;
    // This list is kept by hand, so a new option is checked only once its name is added here.
    for (const char* name : {"--scale", "--assets", "--data", "--seed", "--open-urls", "--help",
                             "--quit-after", "--screenshot-after", "--lose-context-after",
                             "--record", "--replay", "--dump-at-exit", "--settings-at-exit"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

}  // namespace
