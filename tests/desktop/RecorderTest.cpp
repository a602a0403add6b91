// The recorder's file: what it writes, that the replay parser reads all of it
// back as the same commands, and that a write failure is reported.
#include "Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Script.h"
#include "eng/Director.h"

namespace {

namespace fs = std::filesystem;
using lunetta::desktop::exactDesign;
using lunetta::desktop::Recorder;
using lunetta::desktop::scriptNumber;

// Opened in binary so that the line ends compare byte for byte; a file that cannot be opened reads
// as an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Recorder, NumbersAreShortAndReadBackAsTheSameFloat) {
    struct Case {
        float value;
        // Null for values whose shortest decimal form is not worth spelling out; those rows are
        // held only to the round trip and the length limit below.
        const char* text;  // null: only the round trip matters
    } cases[] = {
        {0.0f, "0"},           {-0.0f, "0"},        {100.0f, "100"},
        {0.5f, "0.5"},         {-12.25f, "-12.25"}, {1.0f / 3, nullptr},
        {767.99994f, nullptr}, {1e-7f, nullptr},    {123456.79f, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = scriptNumber(c.value);
        // The text is parsed as a double and narrowed, so digits beyond a float's precision don't
        // matter. -0.0f passes with the text "0" because the two zeros compare equal.
        EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), c.value) << text;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_LE(text.size(), 16u) << text;
    }
}

// Whatever the window's size, a pixel the mouse can be on is recorded as
// design units that the runner maps back to within a thousandth of it (not
// always exactly: near the top the engine's y flip rounds coarsely). The
// window hands the game that same point, so both get identical touches.
TEST(Recorder, DesignUnitsMapBackToTheViewPixel) {
    eng::Director& d = eng::Director::instance();
    // Four frames: exact half size, two of other scales with nearly the same shape, and a taller
    // 1080 x 1920.
    for (const eng::Size frame :
         {eng::Size{384, 512}, eng::Size{1000, 1333}, eng::Size{1080, 1920}, eng::Size{577, 769}}) {
        d.setFrameSize(frame);
        float worst = 0;
        // One counter drives both axes, so x is also tried beyond the frame's width: up to 512 on
        // the 384 wide frame.
        for (int v = 0; v <= static_cast<int>(frame.height); ++v) {
            const float px = static_cast<float>(v);
            const eng::Point guess = d.convertToGL({px, px});
            // exactDesign gets the pixel wanted, a first guess and the forward mapping to test
            // candidates with. Each axis is solved with the other at 0, which holds only while x
            // and y map independently; the joint conversion below uses both results together.
            const float x = exactDesign(px, guess.x, [&](float c) {
                return d.convertToView({c, 0}).x;
            });
            const float y = exactDesign(px, guess.y, [&](float c) {
                return d.convertToView({0, c}).y;
            });
            const eng::Point handed = d.convertToView({x, y});
            // What the runner reads from the script's text.
            const eng::Point replayed = d.convertToView(
                {static_cast<float>(std::strtod(scriptNumber(x).c_str(), nullptr)),
                 static_cast<float>(std::strtod(scriptNumber(y).c_str(), nullptr))});
            // Exact equality here, unlike the tolerance on `worst`: writing the number as text and
            // parsing it again must change nothing, or a replayed touch could land elsewhere than
            // the recorded one.
            ASSERT_EQ(replayed.x, handed.x);
            ASSERT_EQ(replayed.y, handed.y);
            worst = std::max({worst, std::fabs(handed.x - px), std::fabs(handed.y - px)});
        }
        EXPECT_LT(worst, 1e-3f) << frame.width << " x " << frame.height;
        // At half size a whole pixel doubles to a whole design unit, which a float holds exactly,
        // so no rounding is excused here.
        if (frame.width == 384) {
            EXPECT_EQ(worst, 0) << "half size maps exactly";
        }
    }
    // The Director is shared by the whole process, so the last frame size must not carry over into
    // other tests.
    eng::Director::reset();
}

// Gives each test an empty directory and removes it with its contents afterwards. The process id
// in the name keeps test processes running side by side apart.
class RecorderFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("recorder-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RecorderFile, WritesASessionTheReplayParserReadsBack) {
    const fs::path file = dir_ / "s.replay";
    {
        // The inner scope destroys the recorder before the file is read for the full comparison.
        Recorder rec;
        std::string why;
        ASSERT_TRUE(rec.open(file.string(), &why)) << why;
        // Only the first two settings reach the file. "word", "007" and the key with a line break
        // are left out and listed by skippedSettings, in sorted order rather than the order given
        // here.
        rec.begin(7, {{"UserConsent", "true"},
                      {"a key \"quoted\"", "-3"},
                      {"future", "word"},
                      {"two\nlines", "1"},
                      {"level1", "007"}});
        EXPECT_EQ(rec.skippedSettings(),
                  (std::vector<std::string>{"future", "level1", "two\nlines"}));
        rec.surface(384, 512);
        // Ticks in a row are gathered into one line: these two become "tick 2", and the single one
        // after the move becomes "tick 1".
        rec.ticked();
        rec.ticked();
        rec.touch(eng::TouchPhase::Began, 504, 330.5f);
        rec.surface(384, 512);  // unchanged: no line
        rec.touch(eng::TouchPhase::Moved, 505.25f, 331);
        rec.ticked();
        rec.touch(eng::TouchPhase::Cancelled, 0, 1024);
        rec.backKey();
        rec.pause();
        rec.resume();
        rec.loseContext();
        rec.surface(600, 800);
        rec.ticked();
        rec.ticked();
        rec.ticked();
        // Everything so far is on disk before the end.
        EXPECT_NE(readText(file).find("surface 600 800\n"), std::string::npos);
        rec.finish("InterimScreen SampleMasking");
        EXPECT_TRUE(rec.healthy()) << rec.error();
    }
    const std::string text = readText(file);
    // The whole text is compared, so the order of lines, the escaped quotes and the gathered ticks
    // are all fixed by this one check.
    EXPECT_EQ(text,
              "# A session recorded by lunetta --record. Play it back headless with\n"
              "#   lunetta-replay --seed 7 FILE\n"
              "# or watch it with: lunetta --replay FILE --seed 7\n"
              "setting UserConsent true\n"
              "setting \"a key \\\"quoted\\\"\" -3\n"
              "surface 384 512\n"
              "tick 2\n"
              "down 504 330.5\n"
              "move 505.25 331\n"
              "tick 1\n"
              "cancel 0 1024\n"
              "back\n"
              "pause\n"
              "resume\n"
              "lose-context\n"
              "surface 600 800\n"
              "tick 3\n"
              "expect scene InterimScreen SampleMasking\n");

    const replay::Script script = replay::parseScript(text);
    ASSERT_FALSE(script.error) << script.error->line << ": " << script.error->message;
    // The three # lines are no commands, which leaves 15. Counting from 0, the quoted key is 1,
    // the "down" is 4 and the "cancel" is 7.
    ASSERT_EQ(script.commands.size(), 15u);
    EXPECT_EQ(script.commands[1].text, "a key \"quoted\"");
    EXPECT_EQ(script.commands[1].value, "-3");
    EXPECT_EQ(script.commands[4].numbers, (std::vector<double>{504, 330.5}));
    EXPECT_EQ(script.commands[7].op, replay::Op::Cancel);
    EXPECT_EQ(script.commands.back().text, "InterimScreen SampleMasking");
}

TEST_F(RecorderFile, AFileThatCannotBeWrittenIsReported) {
    // A directory cannot be opened for writing, so this failure shows up in open itself, with a
    // reason.
    Recorder folder;
    std::string why;
    EXPECT_FALSE(folder.open(dir_.string(), &why));
    EXPECT_FALSE(why.empty());

    // /dev/full opens normally but fails each write with "No space left on device", so the error
    // can appear only once something is written.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Recorder full;
    ASSERT_TRUE(full.open("/dev/full", &why)) << why;
    full.begin(1, {});
    // The failure must be known right after begin, which means the header cannot just sit in a
    // buffer until finish.
    EXPECT_FALSE(full.healthy());
    EXPECT_NE(full.error().find("space"), std::string::npos) << full.error();
    // Finishing must not wipe out the earlier failure.
    full.finish("MainScene");
    EXPECT_FALSE(full.healthy());
}

}  // namespace
