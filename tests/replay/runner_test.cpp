// The runner in-process: each command's effect on the game, and what it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ReplayFixture.h"
#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/Touch.h"

namespace replay_tests {
namespace {

namespace fs = std::filesystem;

// Consent, the title with its quit dialog, a pause, a lost context, the
// selection and the map, then the back key out to the title again.
constexpr const char* kWalk = R"(surface 600 800
wait 1
expect scene GDPRScene
tap-node GDPRView/i_agree.png
expect scene MainScene
wait 4
back
wait 0.5
dump quit-open.json
tap-node mainscene/no.png
wait 0.5
pause
dump paused.json
wait 1
dump still-paused.json
resume
shot shots/before.png
lose-context
shot shots/after.png
tap-node mainscene/button.png
expect scene SelectionScene
wait 4.5
drag 700 950 500 950 5 0.5
tap-node selection/1.png
wait 0.5
tap-node selection/n-1.png
expect scene LevelSelection
wait 1
back
tick
expect scene SelectionScene
back
tick
expect scene MainScene
dump end.json
settings settings.json
back
wait 0.5
tap-node mainscene/yes.png
dump ended.json
wait 1
dump ended-later.json
)";

// Every node has the tree dump's fields, in this order, children last.
void expectNodeShape(const Json& node) {
    // The order is part of the check, since keys() returns the fields as they stand in the file.
    // The 13 below is the length of this list and must change with it.
    static const std::vector<std::string> kFirst = {
        "type",     "image",   "tag",     "z",    "pos", "anchor", "scale",
        "rotation", "opacity", "visible", "flip", "box", "world"};
    const auto keys = node.keys();
    // Guards the begin() + 13 below. It leaves only this call, so the nodes still to be visited
    // are checked all the same.
    ASSERT_GE(keys.size(), kFirst.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 13), kFirst)
        << node["type"].text;
    EXPECT_EQ(node["world"].items.size(), 4u);
    EXPECT_EQ(node["pos"].items.size(), 2u);
    EXPECT_TRUE(node["image"].isNull() || node["image"].type == Json::Type::String);
    // A node may have no "children" field at all; when it has one, it must be the last.
    if (node.has("children")) {
        EXPECT_EQ(keys.back(), "children");
        for (const Json& c : node["children"].items)
            expectNodeShape(c);
    }
}

// An event without the field adds an empty string, so the result keeps one entry per event and a
// gap shows up in the comparison.
std::vector<std::string> texts(const std::vector<Json>& events, const std::string& field) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e[field].text);
    return out;
}

TEST_F(ReplayTest, WalkThroughTheScreensAsTheTableSays) {
    const replay::Outcome r = play(kWalk);
    // Fatal, because a walk that stops early would leave later dumps and shots unwritten and bury
    // the real cause under other failures.
    ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
    // No command in the walk writes to "-", so nothing may reach the output stream.
    EXPECT_EQ(printed, "");

    const auto all = events();
    ASSERT_FALSE(all.empty());
    // Times may repeat, since several events can fall on one tick, but they may not go back.
    double last = 0;
    for (const auto& e : all) {
        const double t = e["t"].number;
        EXPECT_GE(t, last);
        // t is written in seconds while the game advances in ticks of 1/60 s, so t * 60 must be a
        // whole number up to rounding.
        EXPECT_NEAR(t * 60, std::round(t * 60), 1e-6) << "not on a tick: " << t;
        last = t;
    }
    EXPECT_EQ(texts(ofKind(all, "scene"), "name"),
              (std::vector<std::string>{"GDPRScene", "MainScene", "SelectionScene",
                                        "LevelSelection", "SelectionScene", "MainScene"}));

    // The agree tap: stored, flushed, the banner on.
    const auto settings = ofKind(all, "settings");
    // The checks below go by position: the first two settings events have to be the write and its
    // flush, in that order.
    ASSERT_GE(settings.size(), 2u);
    EXPECT_EQ(settings[0]["op"].text, "set");
    EXPECT_EQ(settings[0]["key"].text, "UserConsent");
    EXPECT_TRUE(settings[0]["value"].boolean);
    EXPECT_EQ(settings[1]["op"].text, "flush");
    EXPECT_TRUE(settings[1]["ok"].boolean);
    const auto files = ofKind(all, "file");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0]["op"].text, "write");
    EXPECT_EQ(files[0]["path"].text, "settings.txt");

    const auto host = ofKind(all, "host");
    ASSERT_GE(host.size(), 2u);
    EXPECT_EQ(host[0]["class"].text, "com/quillmoth/lunetta/Lunetta");
    EXPECT_EQ(host[0]["method"].text, "setAdmobBannerVisibility");
    EXPECT_EQ(host[0]["arg"].text, "true");
    // The back key reaches the title at the tick after it: 60 + 2 + 240 + 1 ticks.
    EXPECT_EQ(host[1]["method"].text, "showChartBoostInterstital");
    EXPECT_EQ(host[1]["arg"].text, "quit");
    EXPECT_NEAR(host[1]["t"].number, 303.0 / 60, 1e-9);

    const auto sounds = ofKind(all, "sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0]["path"].text, "sounds/btn_click.wav");
    EXPECT_FALSE(sounds[0]["loop"].boolean);
    EXPECT_EQ(sounds[0]["id"].type, Json::Type::Number);
    const auto music = ofKind(all, "music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0]["loop"].boolean);

    // Background and back: the game pauses its sound; the lost context is restored.
    const auto audio = texts(ofKind(all, "audio"), "op");
    // std::search looks for these four as an unbroken run. Other audio events may come before or
    // after, but not in between.
    const std::vector<std::string> lifecycle = {"pauseMusic", "pauseAll", "resumeMusic",
                                                "resumeAll"};
    EXPECT_NE(std::search(audio.begin(), audio.end(), lifecycle.begin(), lifecycle.end()),
              audio.end());
    // Exactly one, though the walk has both a pause with resume and a lost context.
    EXPECT_EQ(texts(ofKind(all, "notification"), "name"),
              std::vector<std::string>{"event_come_to_foreground"});
    for (const auto& m : ofKind(all, "missing-asset"))
        EXPECT_NE(m["path"].text.front(), '/') << "not relative: " << m["path"].text;

    // The dumps: the quit dialog open, the clock standing still in the background.
    const auto open = parseJson(file("run/quit-open.json"));
    ASSERT_TRUE(open);
    EXPECT_EQ((*open).keys(), (std::vector<std::string>{"scene", "time", "root"}));
    EXPECT_EQ((*open)["scene"].text, "MainScene");
    // 60 ticks for the first wait, 2 for the agree tap, 240 for the wait of 4 and 30 for the wait
    // of 0.5. The back command itself takes no tick.
    EXPECT_NEAR((*open)["time"].number, 332.0 / 60, 1e-9);
    EXPECT_EQ((*open)["root"]["type"].text, "eng::Scene");
    EXPECT_EQ((*open)["root"]["children"][0]["type"].text, "MainScene");
    expectNodeShape((*open)["root"]);
    const Json* dialog = findImage((*open)["root"], "mainscene/are-you-sure-you-to-quit.png");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ((*dialog)["scale"][0].number, 1);

    const auto paused = parseJson(file("run/paused.json"));
    const auto still = parseJson(file("run/still-paused.json"));
    // Both must parse, or two missing files would pass as equal below.
    ASSERT_TRUE(paused && still);
    EXPECT_EQ((*paused)["time"].number, (*still)["time"].number);
    // A wait of one second lies between these dumps. Comparing whole files shows that no node
    // moved either, not just that the clock stood still.
    EXPECT_EQ(file("run/paused.json"), file("run/still-paused.json"));

    const auto end = parseJson(file("run/end.json"));
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["scene"].text, "MainScene");
    // "Yes" in the quit dialog ends the game: its clock stops.
    ASSERT_EQ(all.back()["kind"].text, "end");
    // Another wait of one second lies between these two. The commands after the end still succeed,
    // but they change nothing and log nothing after the end event.
    EXPECT_EQ(file("run/ended.json"), file("run/ended-later.json"));

    const auto stored = parseJson(file("run/settings.json"));
    ASSERT_TRUE(stored);
    // Nothing else in the walk may store a setting; a new key would show up here.
    EXPECT_EQ(stored->keys(), std::vector<std::string>{"UserConsent"});
    EXPECT_TRUE((*stored)["UserConsent"].boolean);

    // Shots at the surface size; the restored context draws the same frame.
    const std::string before = file("run/shots/before.png");
    const auto png = eng::decodePng(before.data(), before.size());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 600);
    EXPECT_EQ(png->height, 800);
    // No tick passes between the two shots, so the same frame is drawn twice and the files must
    // match byte for byte.
    EXPECT_EQ(before, file("run/shots/after.png"));
}

// Every touch the running scene receives, with the tick it arrived at.
struct TouchRecorder : eng::TouchHandler {
    struct Seen {
        // 'b' for began, 'm' for moved and 'e' for ended.
        char phase;
        // The same point twice: at is in the game's design units, view in surface pixels.
        eng::Point at, view;
        std::uint64_t tick;
    };
    std::vector<Seen> seen;
    void add(char phase, eng::Touch* t) {
        // The values are copied out at once, so the touch object is not needed after the callback.
        seen.push_back(
            {phase, t->location(), t->locationInView(), eng::Director::instance().ticks()});
    }
    bool onTouchBegan(eng::Touch* t) override {
        add('b', t);
        // Claims the touch, so that its moves and its end are delivered here too.
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { add('m', t); }
    void onTouchEnded(eng::Touch* t) override { add('e', t); }
};

// Positions pass through float conversions and get a small tolerance; the tick has to match
// exactly.
void expectAt(const TouchRecorder::Seen& s, char phase, float x, float y, std::uint64_t tick) {
    EXPECT_EQ(s.phase, phase);
    EXPECT_NEAR(s.at.x, x, 1e-3);
    EXPECT_NEAR(s.at.y, y, 1e-3);
    EXPECT_EQ(s.tick, tick) << phase << " at " << x << ", " << y;
}

TEST_F(ReplayTest, TouchesArriveInDesignUnitsAtTheirTicks) {
    replay::Runner runner(options(), stdout);
    std::string why;
    ASSERT_TRUE(runner.open(&why)) << why;
    ASSERT_EQ(command(runner, "surface 600 800").status, replay::kOk);
    ASSERT_EQ(command(runner, "wait 1").status, replay::kOk);
    eng::Director& d = eng::Director::instance();
    TouchRecorder rec;
    // The game must still receive what the recorder sees: the last tap of this test is recorded
    // and also changes the screen.
    d.touchDispatcher().addOneByOne(d.runningScene(), &rec, -1000, false);
    // Later ticks are given relative to this one. It is 60 for the one-second wait, so the surface
    // command took no tick.
    const std::uint64_t t0 = d.ticks();
    ASSERT_EQ(t0, 60u);

    command(runner, "down 100 200");
    EXPECT_TRUE(rec.seen.empty());  // handed over, not yet delivered
    command(runner, "tick");
    command(runner, "move 150 250");
    command(runner, "up 150 250");
    command(runner, "tick");
    ASSERT_EQ(rec.seen.size(), 3u);
    expectAt(rec.seen[0], 'b', 100, 200, t0 + 1);
    // View pixels, y down, at the 600 x 800 surface.
    EXPECT_NEAR(rec.seen[0].view.x, 100 * 600.0 / 768, 1e-3);
    // The design area is 768 x 1024 with y up. The touch at 100, 200 lands at 78.125, 643.75 in
    // the view.
    EXPECT_NEAR(rec.seen[0].view.y, (1024 - 200) * 800.0 / 1024, 1e-3);
    // A move and an up sent between two ticks arrive on the same tick, in the order they were
    // sent.
    expectAt(rec.seen[1], 'm', 150, 250, t0 + 2);
    expectAt(rec.seen[2], 'e', 150, 250, t0 + 2);

    rec.seen.clear();
    command(runner, "tap 50 60");
    ASSERT_EQ(rec.seen.size(), 2u);
    // A tap takes two ticks by itself: down on the first, up on the second.
    expectAt(rec.seen[0], 'b', 50, 60, t0 + 3);
    expectAt(rec.seen[1], 'e', 50, 60, t0 + 4);
    EXPECT_EQ(d.ticks(), t0 + 4);

    // Four moves over a second: 15 ticks after each; the up waits for the next tick.
    rec.seen.clear();
    command(runner, "drag 100 100 300 500 4 1");
    // The clock stood at t0 + 4, and the drag's one second adds 60 ticks.
    EXPECT_EQ(d.ticks(), t0 + 64);
    command(runner, "tick");
    ASSERT_EQ(rec.seen.size(), 6u);
    expectAt(rec.seen[0], 'b', 100, 100, t0 + 5);
    // The steps are 50 across and 100 up. The first move shares a tick with the down, since no
    // tick passes between them; the others follow 15 ticks apart.
    expectAt(rec.seen[1], 'm', 150, 200, t0 + 5);
    expectAt(rec.seen[2], 'm', 200, 300, t0 + 20);
    expectAt(rec.seen[3], 'm', 250, 400, t0 + 35);
    expectAt(rec.seen[4], 'm', 300, 500, t0 + 50);
    expectAt(rec.seen[5], 'e', 300, 500, t0 + 65);

    // The defaults: ten moves and no time, all at the next tick.
    rec.seen.clear();
    command(runner, "drag 0 0 40 80");
    command(runner, "tick");
    ASSERT_EQ(rec.seen.size(), 12u);
    // Steps of 4 and 8: entry 0 is the down, so entry 5 is the fifth move, at 20, 40. Down, ten
    // moves and up make the 12 entries.
    expectAt(rec.seen[5], 'm', 20, 40, t0 + 66);
    expectAt(rec.seen[10], 'm', 40, 80, t0 + 66);
    expectAt(rec.seen[11], 'e', 40, 80, t0 + 66);

    // A new surface: a new context of the new size, touches converted for it.
    rec.seen.clear();
    ASSERT_EQ(command(runner, "surface 384 512").status, replay::kOk);
    // The middle of the design area. On this half-size surface it maps to the middle of the view,
    // 192, 256.
    command(runner, "tap 384 512");
    ASSERT_EQ(rec.seen.size(), 2u);
    EXPECT_NEAR(rec.seen[0].view.x, 192, 1e-3);
    EXPECT_NEAR(rec.seen[0].view.y, 256, 1e-3);
    replay::ParseError e;
    // The second argument is the script line number that an outcome will carry; here it stands for
    // a line of a script that does not exist.
    const auto shot = runner.run(*replay::parseLine("shot small.png", 9, &e));
    ASSERT_EQ(shot.status, replay::kOk) << shot.message;
    const std::string bytes = file("run/small.png");
    const auto png = eng::decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 384);
    EXPECT_EQ(png->height, 512);
    // Opaque as a screen is, though a blend may leave the frame's alpha at 0.
    eng::Sprite* hole =
        eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(eng::Image(16, 16), ""));
    // Zero factors for both source and destination clear the colour and the alpha wherever the
    // sprite is drawn.
    hole->setBlendFunc({eng::kBlendZero, eng::kBlendZero});
    hole->setPosition(100, 100);
    // The high z places the sprite over the other children, so nothing paints the hole shut.
    d.runningScene()->addChild(hole, 100);
    ASSERT_EQ(runner.run(*replay::parseLine("shot hole.png", 10, &e)).status, replay::kOk);
    const std::string holeBytes = file("run/hole.png");
    const auto holePng = eng::decodePng(holeBytes.data(), holeBytes.size());
    ASSERT_TRUE(holePng);
    // The sprite sits at 100, 100 in design units. That is 50, 50 at half size, and picture rows
    // count from the top, hence 512 - 50.
    const std::uint8_t* inHole = holePng->pixel(50, 512 - 50);
    EXPECT_EQ(inHole[3], 255);
    // Black shows that the blend took effect at this pixel, so the alpha of 255 was put there by
    // the shot and was not simply left untouched.
    EXPECT_EQ(inHole[0] + inHole[1] + inHole[2], 0) << "the colour the blend left";

    // tap-node counts visible nodes only: the button's pressed picture is hidden.
    rec.seen.clear();
    // One asks for a second match where a single one is visible, the other for a picture that no
    // node shows.
    for (const char* line : {"tap-node GDPRView/i_agree.png 2", "tap-node GDPRView/none.png"}) {
        const auto r = runner.run(*replay::parseLine(line, 12, &e));
        EXPECT_EQ(r.status, replay::kFailed) << line;
        // The number given to parseLine comes back in the failed outcome.
        EXPECT_EQ(r.line, 12);
        EXPECT_NE(r.message.find("tap-node"), std::string::npos) << r.message;
    }
    EXPECT_EQ(runner.run(*replay::parseLine("tap-node GDPRView/i_agree.png 2", 1, &e)).message,
              "tap-node: 1 visible node(s) show 'GDPRView/i_agree.png', not 2");
    EXPECT_TRUE(rec.seen.empty());
    // 66 from the drag and 2 from the tap on the small surface. The shots and the refused taps
    // added none.
    EXPECT_EQ(d.ticks(), t0 + 68);

    // It taps the middle of the node's world box, as the tree dump has it.
    const auto dump = runner.run(*replay::parseLine("dump -", 13, &e), true);
    const auto tree = parseJson(dump.result);
    ASSERT_TRUE(tree) << dump.result;
    const Json* agree = findImage((*tree)["root"], "GDPRView/i_agree.png");
    ASSERT_NE(agree, nullptr);
    const auto& w = (*agree)["world"];
    ASSERT_EQ(command(runner, "tap-node GDPRView/i_agree.png").status, replay::kOk);
    ASSERT_GE(rec.seen.size(), 1u);
    // world holds x, y, width and height, so the middle is x + width / 2 and y + height / 2.
    expectAt(rec.seen[0], 'b', static_cast<float>(w[0].number + w[2].number / 2),
             static_cast<float>(w[1].number + w[3].number / 2), t0 + 69);
    EXPECT_EQ(d.runningScreenName(), "MainScene");
    // rec is destroyed before the runner, because it was declared later. The dispatcher must not
    // keep a pointer to it.
    d.touchDispatcher().removeTouch(&rec);
}

}  // namespace
}  // namespace replay_tests

namespace replay_tests {

TEST_F(ReplayTest, OutputsThatAreNotRegularFilesAreWrittenIntoNeverReplaced) {
    // Only things made in this test's folder: a pipe, links, a folder.
    const std::string pipe = dir + "/pipe", lonely = dir + "/lonely-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // No one opens this pipe for reading, so a writer that simply waited for a reader would hang
    // the test. The expected result is an error.
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    fs::create_symlink(pipe, dir + "/to-pipe");
    std::ofstream(dir + "/plain") << "old";
    fs::create_symlink(dir + "/plain", dir + "/to-plain");
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    fs::create_directory(dir + "/folder");
    // The whole output of one case: 13 bytes, which fit easily in the pipe and in buf.
    const std::string stored = "{\"level1\":2}\n";
    struct Case {
        const char* target;
        bool ok;
        const char* reader;  // the pipe that gets the bytes, or the file that holds them
    } cases[] = {
        {"pipe", true, "pipe"},          {"to-pipe", true, "pipe"},    {"to-plain", true, "plain"},
        {"lonely-pipe", false, nullptr}, {"dangling", false, nullptr}, {"folder", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Opening without blocking returns at once although no writer exists yet. It also provides
        // the reader that the runner needs when it opens the pipe for writing in this same thread.
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // The target is an absolute path, so it is not placed in the run's output folder.
        const auto r = play("setting level1 2\nsettings " + dir + "/" + c.target + "\n");
        char buf[256];
        const ssize_t n = ::read(reader, buf, sizeof buf);
        // With no writer left the read gives 0 or the waiting bytes, and it does not block. In the
        // cases that target something else the pipe stays empty.
        const std::string piped = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
        ::close(reader);
        if (c.ok) {
            EXPECT_EQ(r.status, replay::kOk) << r.message;
            // For to-plain the old contents are gone from the file behind the link, and the link
            // itself is checked below.
            EXPECT_EQ(c.reader == std::string("pipe") ? piped : file(dir + "/plain"), stored);
        } else {
            EXPECT_EQ(r.status, replay::kBroken);
            EXPECT_EQ(r.line, 2);
            EXPECT_NE(r.message.find("cannot write"), std::string::npos) << r.message;
        }
        // Nothing was put in place of what was there.
        EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
        EXPECT_EQ(fs::symlink_status(lonely).type(), fs::file_type::fifo);
        for (const char* link : {"to-pipe", "to-plain", "dangling"})
            EXPECT_TRUE(fs::is_symlink(dir + "/" + link)) << link;
        EXPECT_TRUE(fs::is_directory(dir + "/folder"));
        // Writing through the dangling link must not create its target.
        EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    }
}

}  // namespace replay_tests
