#pragma once
// The monkey: a seeded random player that launches the game and drives it
// through the replay runner for a number of events, knowing nothing of the
// screens. Its moves: taps and drags anywhere, long drags, taps on visible
// nodes picked at random from the running scene's tree (so it reaches every
// screen and tool there is), the back key, going away and coming back,
// context losses, new surfaces, cancelled touches and waits. A frame is
// drawn after every move. Besides the faults the game logs, it watches for
// looped sounds that outlive their screen and screens where no touch changes
// anything (Oracles.h); on a screen where nothing has worked for a while it
// keeps trying instead of pressing back.
//
//   monkey::Options o;
//   o.seed = 7;
//   o.events = 5000;
//   o.dir = "out/monkey/seed-7";
//   monkey::Report r = monkey::runSession(o);
//   if (!r.clean()) ...
//
// When the game ends itself (the title's quit dialog) the session counts a
// restart and launches it again on the same data folder, as a player opening
// the app again would. The same seed gives the same moves, the same final
// tree dump and the same settings, byte for byte.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace monkey {

struct Options {
    std::uint64_t seed = 1;
    long events = 1000;
    std::string dir;     // the session's folder: data/, events.jsonl; must be given
    std::string assets;  // empty: the build's asset set
    // A row of the screen table (tools/screens): the first launch plays its
    // script to that screen before the random moves, so sessions reach the
    // screens that progress gates. Empty: from the launch alone.
    std::string start;
};

struct Report {
    std::uint64_t seed = 0;
    std::string start;                 // Options::start: with the seed, what replays it
    long events = 0;                   // moves made
    long ticks = 0;                    // game ticks played
    int restarts = 0;                  // times the game ended itself and was launched again
    std::set<std::string> screens;     // every screen met, as "expect scene" names them
    std::map<std::string, int> moves;  // moves made, by kind
    // Faults: anything here makes the session unclean.
    std::vector<std::string> warnings;  // warning and error lines (GL errors among them)
    std::vector<std::string> missing;   // assets the game asked for and did not find
    std::vector<std::string> failures;  // commands the runner could not carry out
    // Oracles.h: looping effects that outlived their screen, and screens
    // stayed on for two minutes where no touch changed anything.
    std::vector<std::string> leakedLoops;
    std::vector<std::string> deadEnds;
    int glErrors = 0;
    std::string finalDump;      // the tree dump after the last move
    std::string finalSettings;  // the settings store after the last move

    bool clean() const {
        return warnings.empty() && missing.empty() && failures.empty() && leakedLoops.empty() &&
               deadEnds.empty();
    }
};

Report runSession(const Options& options);

// One JSON line: seed, counts, screens, faults, and FNV-1a hashes of the final
// dump and settings (so two runs compare at a glance).
std::string reportJson(const Report& r);

}  // namespace monkey
