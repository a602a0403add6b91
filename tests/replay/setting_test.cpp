// The setting command: a value stored as an earlier run would have left it,
// and expect scene telling screens by their class and their layer's name.
#include <filesystem>
#include <fstream>

#include "ReplayFixture.h"
#include "eng/Director.h"
#include "eng/Scene.h"
#include "eng/Settings.h"

namespace replay_tests {
namespace {

namespace fs = std::filesystem;

TEST(ReplaySettingScript, ReadsKeyAndValue) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"setting level1 3", "level1", "3"},
        {"setting  level2\t-5 ", "level2", "-5"},
        {"setting level3 007", "level3", "7"},
        {"setting UserConsent true", "UserConsent", "true"},
        {"setting \"odd key\" false", "odd key", "false"},
        {"setting level1 2147483647", "level1", "2147483647"},
    };
    for (const auto& c : cases) {
        replay::ParseError e;
        const auto cmd = replay::parseLine(c.line, 3, &e);
        ASSERT_TRUE(cmd) << c.line << ": " << e.message;
        EXPECT_EQ(cmd->op, replay::Op::Setting);
        EXPECT_EQ(cmd->text, c.key) << c.line;
        EXPECT_EQ(cmd->value, c.value) << c.line;
    }
    struct Bad {
        const char* line;
        const char* says;
    } bad[] = {
        {"setting", "setting takes"},
        {"setting level1", "setting takes"},
        {"setting level1 3 4", "setting takes"},
        {"setting \"\" 3", "setting takes"},
        {"setting \"level1 3", "quote"},
        {"setting level1 2147483648", "int range"},
        {"setting level1 1.5", "whole number"},
        {"setting level1 yes", "whole number"},
        {"setting level1 +3", "whole number"},
    };
    for (const auto& b : bad) {
        replay::ParseError e;
        EXPECT_FALSE(replay::parseLine(b.line, 4, &e)) << b.line;
        EXPECT_EQ(e.line, 4) << b.line;
        EXPECT_NE(e.message.find(b.says), std::string::npos) << b.line << ": " << e.message;
    }
}

// Princess 1's map before and after her progress is set to 3, then her last
// station, open now.
constexpr const char* kProgressWalk = R"(wait 1
tap-node GDPRView/i_agree.png
wait 4
tap-node mainscene/button.png
wait 4.5
tap-node selection/1.png
wait 0.5
tap-node selection/n-1.png
wait 1
dump before.json
back
tick
setting level1 3
settings stored.json
wait 4.5
tap-node selection/1.png
wait 0.5
tap-node selection/n-1.png
expect scene LevelSelection
wait 1
dump after.json
tap-node "level selection/4.png"
wait 2.1
expect scene DressUpScene
dump station-4.json
)";

// Stations 2..4 whose lock shows.
std::vector<int> lockedStations(const Json& tree) {
    std::vector<int> out;
    for (int k = 2; k <= 4; ++k) {
        const Json* lock =
            findImage(tree["root"], "level selection/lock/" + std::to_string(k) + ".png");
        if (lock && (*lock)["visible"].boolean) out.push_back(k);
    }
    return out;
}

TEST_F(ReplayTest, ASettingReachesTheMapAndTheDiskButNotTheEventLog) {
    const replay::Outcome r = play(kProgressWalk);
    ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;

    const auto before = parseJson(file("run/before.json"));
    const auto after = parseJson(file("run/after.json"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(lockedStations(*before), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(lockedStations(*after), std::vector<int>{});
    const Json* four = findImage((*after)["root"], "level selection/4.png");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ((*four)["actions"].number, 1);  // the pulse

    const auto stored = parseJson(file("run/stored.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["level1"].number, 3);
    // Flushed: a later run finds it.
    eng::Settings::instance().open(dir + "/run-data");
    EXPECT_EQ(eng::Settings::instance().getInt("level1"), 3);
    eng::Settings::instance().close();

    // The game's own consent write is logged; the runner's setting is not.
    for (const auto& e : ofKind(events(), "settings"))
        EXPECT_NE(e["key"].text, "level1");

    // Station 4 opens for her now.
    const auto dressUp = parseJson(file("run/station-4.json"));
    ASSERT_TRUE(dressUp);
    EXPECT_EQ((*dressUp)["root"]["children"][0]["type"].text, "DressUpScene");
}

TEST_F(ReplayTest, ExpectSceneAsksForTheClassAndTheLayersName) {
    replay::Runner runner(options(), stdout);
    std::string why;
    ASSERT_TRUE(runner.open(&why)) << why;
    // Before the launch, as an earlier run would have left them: no consent screen.
    for (const char* line : {"setting UserConsent true", "setting level2 3"})
        ASSERT_EQ(command(runner, line).status, replay::kOk) << line;
    EXPECT_FALSE(runner.started());
    for (const char* line : {"wait 4", "expect scene MainScene", "tap-node mainscene/button.png",
                             "wait 4.5", "tap 382 590", "wait 0.5", "tap-node selection/n-2.png",
                             "wait 0.5", "tap-node \"level selection/4.png\"", "wait 2.1"})
        ASSERT_EQ(command(runner, line).status, replay::kOk) << line;
    // Dressed, the room's done button opens the finale.
    for (const char* line : {"expect scene DressUpScene", "wait 2.5",
                             "tap-node \"Lunetta png/Dresses/Selection grid/2.png\"", "wait 0.6",
                             "tap-node \"Lunetta png/Dresses/hairs/grid/Hair 2.png\"", "wait 0.8",
                             "tap-node \"Lunetta png/Dresses/Selection grid/1.png\"", "wait 0.6",
                             "tap-node \"Lunetta png/Dresses/crown/grid/3.png\"", "wait 0.8",
                             "tap-node \"Lunetta png/Dresses/Selection grid/3.png\"", "wait 0.6",
                             "tap-node \"Lunetta png/Dresses/dresses/grid/1.png\"", "wait 2.8",
                             "tap-node spa/grid/next.png", "tick"})
        ASSERT_EQ(command(runner, line).status, replay::kOk) << line;
    // The finale's layer has no name: the class alone answers, a name does not.
    EXPECT_EQ(command(runner, "expect scene BeachScene").status, replay::kOk);
    const replay::Outcome unnamed = command(runner, "expect scene BeachScene Finale");
    EXPECT_EQ(unnamed.status, replay::kFailed);
    EXPECT_EQ(unnamed.message, "expect scene BeachScene Finale: the running screen is BeachScene");

    // No screen of the game names its layer; a named one (set here) is told
    // by class and name, and by its class alone.
    eng::Director::instance().runningScene()->children().front()->setName("Finale");
    EXPECT_EQ(command(runner, "expect scene BeachScene Finale").status, replay::kOk);
    EXPECT_EQ(command(runner, "expect scene BeachScene").status, replay::kOk);
    const replay::Outcome wrong = command(runner, "expect scene BeachScene Spa");
    EXPECT_EQ(wrong.status, replay::kFailed);
    EXPECT_EQ(wrong.message,
              "expect scene BeachScene Spa: the running screen is BeachScene Finale");
    EXPECT_EQ(command(runner, "expect scene Finale").status, replay::kFailed);
}

TEST_F(ReplayTest, ASettingThatCannotBeWrittenBreaksTheRun) {
    replay::Options o = options();
    replay::Runner runner(o, stdout);
    std::string why;
    ASSERT_TRUE(runner.open(&why)) << why;
    // A regular file where the data folder was: nothing can be written under it.
    fs::remove_all(o.data);
    std::ofstream(o.data) << "in the way";
    const replay::Outcome r = command(runner, "setting level1 3");
    EXPECT_EQ(r.status, replay::kBroken);
    EXPECT_NE(r.message.find("cannot be written"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace replay_tests
