#pragma once
// Every screen of the game as one row: the script that reaches it from a
// launch with paint, foam, particles or actions on screen, and a script to
// keep doing there (strokes, taps, waits) that never leaves it. The
// context-loss cycles, the soak and `make perf` play this table, so a new
// screen joins them all by one row.
//
//   replay::Runner run(options, stdout);
//   run.open(&why);
//   const screens::Screen& s = screens::find("makeup");
//   replay::Outcome o = screens::reach(run, s, 384, 512);  // there, painted
//   screens::Activity more(s);
//   for (int i = 0; i < 10; ++i) o = more.step(run);         // one command each
//
// Scripts are the replay runner's (Script.h). A row's reach script starts
// with the settings an earlier run would have left (consent given, a
// princess's progress); reach() stores those, launches at the size asked and
// plays the rest, then checks the row's screen is running.
#include <string>
#include <string_view>
#include <vector>

#include "Runner.h"
#include "Script.h"

namespace screens {

struct Screen {
    std::string name;       // short, for test names and tables
    std::string expect;     // "expect scene" words of the screen once reached
    std::string reach;      // from launch
    std::string keepDoing;  // played over and over once there
};

const std::vector<Screen>& table();
// The row named `name`; the first row when there is none.
const Screen& find(std::string_view name);

// Settings, the launch at width x height, the rest of the reach script and
// the expect of the row's screen.
replay::Outcome reach(replay::Runner& run, const Screen& screen, int width, int height);

// A row's keepDoing script, one command at a time, round and round.
class Activity {
public:
    explicit Activity(const Screen& screen);
    // The next command; its outcome. Ticks played by it are added to ticks().
    replay::Outcome step(replay::Runner& run);
    // Commands until at least `ticks` game ticks have passed.
    replay::Outcome play(replay::Runner& run, long ticks);
    long ticks() const { return ticks_; }

private:
    std::vector<replay::Command> commands_;
    std::size_t next_ = 0;
    long ticks_ = 0;
};

// The game ticks a command plays.
long ticksOf(const replay::Command& c);

// Every row's reach and keepDoing scripts parse (false, with the first bad
// line, when one does not).
bool parseAll(std::string* why);

}  // namespace screens
