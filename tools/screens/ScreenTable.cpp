#include "ScreenTable.h"

#include "Steps.h"

namespace screens {
namespace {

// From the title to the princess selection and a princess's map: the
// title's button answers once its pictures are in (3.5 s), the selection's
// taps count from 4 s on. Princess 2's hit area is her head, above the
// middle of her picture.
const std::string kConsented = "setting UserConsent true\n";
const std::string kToSelection = "wait 4\ntap-node mainscene/button.png\nwait 4.5\n";

std::string toMap(int princess) {
    const std::string k = std::to_string(princess);
    const std::string choose =
        princess == 2 ? "tap 382 590\n" : "tap-node selection/" + k + ".png\n";
    return kConsented + kToSelection + choose + "wait 0.5\ntap-node selection/n-" + k +
           ".png\nwait 0.5\n";
}

std::string station(int n) {
    return "tap-node \"level selection/" + std::to_string(n) + ".png\"\nwait 2.1\n";
}

// The makeup table's cheek brush stays where the finger leaves it, 20 above
// the touch, so each stroke starts on it and ends at (290, 570).
const std::string kCheekStroke =
    "move 288 565\ntick\nmove 300 575\ntick\nmove 330 580\ntick\nmove 470 575\ntick\n"
    "move 480 590\ntick\nmove 460 570\ntick\nmove 300 560\ntick\nmove 290 570\ntick\n"
    "up 290 570\ntick\n";

// clang-format off
std::vector<Screen> makeTable() {
    return {
    {.name = "consent",
     .expect = "GDPRScene",
     .reach = "wait 0.4\n",
     .keepDoing = "wait 0.3\n"},
    {.name = "title",
     .expect = "MainScene",
     .reach = kConsented + "wait 1.5\n",
     // The quit dialog opens and closes again.
     .keepDoing = "wait 0.5\nback\nwait 0.4\ntap-node mainscene/no.png\nwait 0.4\n"},
    {.name = "selection",
     .expect = "SelectionScene",
     .reach = kConsented + "wait 4\ntap-node mainscene/button.png\nwait 1\n",
     .keepDoing = "wait 0.5\n"},
    {.name = "map",
     .expect = "LevelSelection",
     .reach = "setting level1 3\n" + toMap(1),
     .keepDoing = "wait 0.5\n"},
    {.name = "forest",
     .expect = "ForestScene",
     // Bees and bushes tapped, then the brush over her hair.
     .reach = toMap(2) + station(1) +
              "tap 114 757\ntap 351 907\ntap 144 164\ntap 682 706\ntap 441 419\nwait 1\n",
     .keepDoing = "down 614 768\ntick\nmove 364 822\ntick\nmove 358 822\ntick\nmove 370 822\ntick\n"
                  "move 358 822\ntick\nmove 370 822\ntick\nup 364 822\nwait 0.3\n"},
    {.name = "stone",
     .expect = "StoneScene",
     // Flies and rocks tapped; the spray's mist over the arm's wound.
     .reach = "setting level1 0\n" + toMap(1) +
              station(1) +
              "tap 209 305\ntap 648 445\ntap 566 595\ntap 345 317\ntap 553 157\nwait 2.5\n"
              "down 614 394\ntick\nmove 500 370\ntick\nmove 330 340\ntick\nup 330 340\nwait 0.6\n"
              "down 330 340\nwait 0.3\nmove 361 448\ntick\nmove 367 448\ntick\nup 364 448\ntick\n",
     .keepDoing = "down 364 448\ntick\nmove 361 448\ntick\nmove 367 448\ntick\nmove 361 448\ntick\n"
                  "move 367 448\ntick\nmove 364 448\ntick\nup 364 448\nwait 0.2\n"},
    {.name = "rock pet",
     .expect = "RockPetScene",
     // The spa's back key takes princess 1 to her pet; the strawberries fed.
     .reach = "setting level1 1\n" + toMap(1) +
              station(2) + "back\ntick\nwait 0.5\n"
              "down 48 481\ntick\nmove 150 420\ntick\nmove 306 293\ntick\nup 306 293\nwait 1.3\n",
     .keepDoing = "down 52 617\nwait 0.3\nmove 470 263\ntick\nmove 476 263\ntick\nmove 470 263\ntick\n"
                  "move 476 263\ntick\nmove 470 263\ntick\nup 470 263\nwait 0.3\n"},
    {.name = "snow",
     .expect = "SnowScene",
     // The dryer's warm air over the first pile.
     .reach = toMap(3) + station(1) + "wait 4.2\n",
     .keepDoing = "down 704 527\ntick\nmove 273 804\ntick\nmove 277 804\ntick\nmove 273 804\ntick\n"
                  "move 277 804\ntick\nmove 273 804\ntick\nup 273 804\nwait 0.3\n"},
    {.name = "spa",
     .expect = "SampleMasking",
     // The box rising with its sparkles; then two steps forward and back
     // again (the back arrow is the second arrow once both show).
     .reach = "setting level2 1\n" + toMap(2) + station(2) + "wait 2\n",
     .keepDoing = "wait 1.5\nwait 1.5\nwait 1.5\nwait 3\ntap-node spa/next.png\nwait 0.5\n"
                  "tap-node spa/next.png\nwait 0.5\ntap-node spa/next.png 2\nwait 0.5\n"
                  "tap-node spa/next.png 2\nwait 0.5\n"},
    {.name = "makeup",
     .expect = "MakeupScene",
     // A cheek colour in hand, both cheeks painted.
     .reach = "setting level2 2\n" + toMap(2) +
              station(3) + "wait 2.1\n"
              "tap-node makeupscene/buttons/3.png\nwait 0.2\n"
              "tap-node \"makeupscene/cheekshade/grid/2.png\"\nwait 0.6\ndown 200 400\ntick\n" + kCheekStroke,
     .keepDoing = "down 290 590\ntick\n" + kCheekStroke},
    {.name = "dress-up",
     .expect = "DressUpScene",
     // Hairs picked in turn, each with its praise and stars.
     .reach = "setting level1 3\n" + toMap(1) +
              station(4) + "wait 2.5\n"
              "tap-node \"Lunetta png/Dresses/Selection grid/2.png\"\nwait 0.6\n"
              "tap-node \"Lunetta png/Dresses/hairs/grid/Hair 2.png\"\nwait 0.3\n",
     .keepDoing = "tap-node \"Lunetta png/Dresses/hairs/grid/Hair 1.png\"\nwait 0.4\n"
                  "tap-node \"Lunetta png/Dresses/hairs/grid/Hair 3.png\"\nwait 0.4\n"},
    {.name = "finale",
     .expect = "BeachScene",
     .reach = "setting level1 3\n" + toMap(1) +
              station(4) + "wait 2.5\n"
              "tap-node \"Lunetta png/Dresses/Selection grid/2.png\"\nwait 0.6\n"
              "tap-node \"Lunetta png/Dresses/hairs/grid/Hair 2.png\"\nwait 0.8\n"
              "tap-node \"Lunetta png/Dresses/Selection grid/1.png\"\nwait 0.6\n"
              "tap-node \"Lunetta png/Dresses/crown/grid/3.png\"\nwait 0.8\n"
              "tap-node \"Lunetta png/Dresses/Selection grid/3.png\"\nwait 0.6\n"
              "tap-node \"Lunetta png/Dresses/dresses/grid/1.png\"\nwait 2.8\n"
              "tap-node spa/grid/next.png\ntick\n",
     .keepDoing = "wait 0.5\n"},
    };
}
// clang-format on

replay::Outcome broken(int line, std::string message) {
    replay::Outcome o;
    o.status = replay::kBroken;
    o.line = line;
    o.message = std::move(message);
    return o;
}

}  // namespace

const std::vector<Screen>& table() {
    static const std::vector<Screen> rows = makeTable();
    return rows;
}

const Screen& find(std::string_view name) {
    for (const Screen& s : table())
        if (name == s.name) return s;
    return table().front();
}

long ticksOf(const replay::Command& c) {
    if (c.op == replay::Op::TapNode) return 2;
    long ticks = 0;
    for (const replay::Step& s : replay::timedSteps(c))
        if (s.kind == replay::Step::Kind::Ticks) ticks += s.ticks;
    return ticks;
}

replay::Outcome reach(replay::Runner& run, const Screen& screen, int width, int height) {
    const replay::Script script = replay::parseScript(screen.reach);
    if (script.error) return broken(script.error->line, script.error->message);
    std::size_t i = 0;
    for (; i < script.commands.size() && script.commands[i].op == replay::Op::Setting; ++i)
        if (replay::Outcome o = run.run(script.commands[i]); o.status != replay::kOk) return o;
    replay::Command surface;
    surface.op = replay::Op::Surface;
    surface.numbers = {static_cast<double>(width), static_cast<double>(height)};
    if (replay::Outcome o = run.run(surface); o.status != replay::kOk) return o;
    for (; i < script.commands.size(); ++i)
        if (replay::Outcome o = run.run(script.commands[i]); o.status != replay::kOk) return o;
    replay::ParseError error;
    const auto expect = replay::parseLine("expect scene " + screen.expect, 0, &error);
    if (!expect) return broken(0, error.message);
    return run.run(*expect);
}

Activity::Activity(const Screen& screen) {
    // Waits go one tick at a time, so a run can stop between any two ticks.
    for (const replay::Command& c : replay::parseScript(screen.keepDoing).commands) {
        if (c.op != replay::Op::Wait && c.op != replay::Op::Tick) {
            commands_.push_back(c);
            continue;
        }
        replay::Command one = c;
        one.op = replay::Op::Tick;
        one.numbers.clear();
        one.count = 1;
        for (long i = ticksOf(c); i > 0; --i)
            commands_.push_back(one);
    }
}

replay::Outcome Activity::step(replay::Runner& run) {
    if (commands_.empty()) return broken(0, "nothing to keep doing");
    const replay::Command& c = commands_[next_];
    next_ = (next_ + 1) % commands_.size();
    ticks_ += ticksOf(c);
    return run.run(c);
}

replay::Outcome Activity::play(replay::Runner& run, long ticks) {
    const long until = ticks_ + ticks;
    while (ticks_ < until)
        if (replay::Outcome o = step(run); o.status != replay::kOk) return o;
    return {};
}

bool parseAll(std::string* why) {
    for (const Screen& s : table())
        for (const std::string* text : {&s.reach, &s.keepDoing}) {
            const replay::Script script = replay::parseScript(*text);
            if (script.error || script.commands.empty()) {
                if (why)
                    *why = s.name + ": line " +
                           std::to_string(script.error ? script.error->line : 0) + ": " +
                           (script.error ? script.error->message : "empty");
                return false;
            }
        }
    return true;
}

}  // namespace screens
