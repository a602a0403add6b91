/*
 * Checks the replay script language from text to touches. Whole scripts go through parseScript,
 * which yields a list of commands and perhaps an error, while single lines go through parseLine,
 * which fills in a ParseError when it refuses one. A parsed command then goes to timedSteps, which
 * turns it into touch phases separated by runs of ticks. The expected values fix the defaults, the
 * limits and the rounding that a script's timing depends on.
 */
#include <gtest/gtest.h>

#include "Script.h"
#include "Steps.h"

using replay::Op;
using replay::parseLine;
using replay::parseScript;

TEST(ReplayScript, ReadsEveryCommand) {
    const auto s = parseScript(
        "# walk\n"
        "surface 600 800\n"
        "wait 4.2\n"
        "tick\n"
        "tick 30  \n"
        "down 1 2\r\n"
        "drag 600 100 200 100 5 0.5\n"
        "drag 1 2 3 4\n"
        "tap-node \"Lunetta png/hand.png\" 2\n"
        "tap-node Lunetta png/bar.png 3\n"
        "tap-node mainscene/2.png\n"
        "shot out/title shot.png\n"
        "expect scene MainScene\n"
        "\n"
        "back\n"
        "cancel 3.5 -4\n"
        "setting UserConsent true\n"
        "setting \"level 2\" -3\n"
        "setting level1 007\n"
        "setting \"x\\\"y\" false\n");
    ASSERT_FALSE(s.error) << s.error->message;
    // Twenty lines of text, less the comment and the blank one, which produce no command.
    ASSERT_EQ(s.commands.size(), 18u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].op, Op::Surface);
    EXPECT_EQ(c[0].numbers, (std::vector<double>{600, 800}));
    EXPECT_EQ(c[1].numbers, std::vector<double>{4.2});
    EXPECT_EQ(c[2].count, 1);
    EXPECT_EQ(c[3].count, 30);
    EXPECT_EQ(c[4].line, 6);
    EXPECT_EQ(c[5].count, 5);
    // The step count and the seconds stay in numbers after the four coordinates, even though count
    // also holds the steps.
    EXPECT_EQ(c[5].numbers.size(), 6u);
    EXPECT_EQ(c[6].count, 10);  // the default number of steps
    EXPECT_EQ(c[7].text, "Lunetta png/hand.png");
    EXPECT_EQ(c[7].count, 2);
    // A name without quotes may contain spaces, so a whole number at the end is taken as the
    // count: "Lunetta png/bar.png 3" splits into the name and 3. With no such number the count is
    // 1, as for mainscene/2.png below.
    EXPECT_EQ(c[8].text, "Lunetta png/bar.png");
    EXPECT_EQ(c[8].count, 3);
    EXPECT_EQ(c[9].text, "mainscene/2.png");
    EXPECT_EQ(c[9].count, 1);
    EXPECT_EQ(c[10].text, "out/title shot.png");
    EXPECT_EQ(c[11].op, Op::ExpectScene);
    EXPECT_EQ(c[11].text, "MainScene");
    EXPECT_EQ(c[12].op, Op::Back);
    EXPECT_EQ(c[13].op, Op::Cancel);
    EXPECT_EQ(c[13].numbers, (std::vector<double>{3.5, -4}));
    // A setting's key may be quoted (spaces, escapes); its value is kept
    // in the store's own spelling.
    const std::pair<std::string, std::string> settings[] = {
        {"UserConsent", "true"}, {"level 2", "-3"}, {"level1", "7"}, {"x\"y", "false"}};
    // The settings are the last four commands, from index 14. Values are compared as text, so 007
    // has to come back as 7.
    for (std::size_t i = 0; i < std::size(settings); ++i) {
        EXPECT_EQ(c[14 + i].op, Op::Setting);
        EXPECT_EQ(std::make_pair(c[14 + i].text, c[14 + i].value), settings[i]);
    }
}

TEST(ReplayScript, BadLinesAreNamedNeverCrash) {
    // The words in says may stand anywhere in the message. Among the values, 1e999 overflows a
    // double and 2147483648 is one more than a signed 32-bit integer can hold.
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"jump 1 2", "unknown command"},
        {"tap 1", "wrong number"},
        {"tap 1 2 3", "wrong number"},
        {"tap 1 x", "not a number"},
        {"tap 1 nan", "not a number"},
        {"tap 1 1e999", "not a number"},
        {"tap 1e9 2", "out of range"},
        {"wait -1", "seconds"},
        {"tick 2.5", "whole number"},
        {"surface 0 100", "surface"},
        {"surface 100.5 100", "surface"},
        {"drag 1 2 3 4 0", "steps"},
        {"tap-node", "name is missing"},
        {"tap-node \"open", "quote"},
        {"tap-node \"a.png\" x", "tap-node takes"},
        {"tap-node a.png 0", "count"},
        {"expect title MainScene", "expect scene"},
        {"shot", "name is missing"},
        {"dump \"a\" b", "unexpected"},
        {"cancel 1", "wrong number"},
        {"cancel 1 2 3", "wrong number"},
        {"setting", "setting takes"},
        {"setting level1", "setting takes"},
        {"setting level1 3 4", "setting takes"},
        {"setting level1 maybe", "not true, false or a whole number"},
        {"setting level1 2.5", "not true, false or a whole number"},
        {"setting level1 2147483648", "not true, false or a whole number"},
        {"setting level1 TRUE", "not true, false or a whole number"},
        {"setting \"\" true", "setting takes"},
        {"setting level1 +7", "not true, false or a whole number"},
        {"setting \"open 1", "setting: "},
    };
    for (const auto& c : cases) {
        replay::ParseError e;
        EXPECT_FALSE(parseLine(c.line, 7, &e)) << c.line;
        // The 7 passed in has to come back in the error, since parseLine sees one line and cannot
        // know its position in the script.
        EXPECT_EQ(e.line, 7) << c.line;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << c.line << ": " << e.message;
    }
    // Parsing stops at the first bad line: the two commands before it are kept, and the tick after
    // it is not added.
    const auto s = parseScript("tick\nwait 1\nbogus\ntick\n");
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->line, 3);
    EXPECT_EQ(s.commands.size(), 2u);
}

// The timed commands as every host plays them: touches and the ticks between.
TEST(ReplayScript, TimedCommandsExpandToTouchesAndTicks) {
    using replay::Phase;
    using Kind = replay::Step::Kind;
    // Writes the steps as one short string: t and a number for a run of ticks, or a phase letter
    // and a position for a touch. The letter is picked by the numeric value of Phase, so
    // reordering that enum changes the output. Positions are cut to whole numbers.
    auto steps = [](const char* line) {
        replay::ParseError e;
        const auto c = parseLine(line, 1, &e);
        EXPECT_TRUE(c) << line << ": " << e.message;
        std::string out;
        for (const auto& s : replay::timedSteps(*c)) {
            if (s.kind == Kind::Ticks) {
                out += "t" + std::to_string(s.ticks) + " ";
            } else {
                out += "BMEC"[static_cast<int>(s.phase)];
                out += std::to_string(static_cast<int>(s.x)) + "," +
                       std::to_string(static_cast<int>(s.y)) + " ";
            }
        }
        return out;
    };
    // Half a second gives 30 ticks, so a second is 60. A wait of zero gives no step at all, not a
    // run of zero ticks.
    EXPECT_EQ(steps("wait 0.5"), "t30 ");
    EXPECT_EQ(steps("wait 0"), "");
    EXPECT_EQ(steps("tick 7"), "t7 ");
    EXPECT_EQ(steps("cancel 3 4"), "C3,4 ");
    // One tick separates press from release, and another follows the release.
    EXPECT_EQ(steps("tap 10 20"), "B10,20 t1 E10,20 t1 ");
    // 0.1 s (6 ticks) over 4 moves: the clock at round(i x 1.5) after move i.
    EXPECT_EQ(steps("drag 0 0 40 80 4 0.1"),
              "B0,0 M10,20 t2 M20,40 t1 M30,60 t2 M40,80 t1 E40,80 ");
    // A command that is not timed expands to nothing.
    EXPECT_EQ(steps("back"), "");
}
