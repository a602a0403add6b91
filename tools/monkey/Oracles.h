#pragma once
// Two faults the monkey finds by watching the game rather than its logs:
//
//  - a leaked loop: a looping sound effect still playing when the screen
//    that started it has been replaced (music is not an effect);
//  - a candidate dead end: two minutes of game time on one screen while
//    every one of at least kDeadEndTaps touches there changed nothing.
//
// A loop belongs to the screen running at the end of the tick it started in,
// so a loop a new screen starts while it is built is that screen's own. A
// touch changed something when the game reported anything in its ticks (a
// sound, a host call, a setting, a log line, a screen change) or the tree
// differs before and after it in what an animation does not move: nodes,
// visibility, flips, running-action counts, and the position, scale,
// rotation and opacity of nodes that run no action. A screen that animates
// while waiting is therefore no dead end as long as its taps still do things.
//
//   monkey::Oracles o;            // subscribes to the game's events
//   o.beforeTouch();
//   ... the touch and its ticks ...
//   o.afterTouch();
//   o.afterMove();                // judges the time spent on the screen
//   for (auto& line : o.leakedLoops) ...
//
// Create it after the game started (one per launch) and destroy it before
// the game ends; everything runs on the game thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "eng/Events.h"

namespace monkey {

class Oracles : public eng::EventObserver {
public:
    static constexpr double kDeadEndSeconds = 120;
    static constexpr int kDeadEndTaps = 20;
    // After this long and this many touches with no effect, a child keeps
    // trying instead of pressing back (Session asks insisting()).
    static constexpr double kInsistSeconds = 5;
    static constexpr int kInsistTaps = 3;

    Oracles();
    ~Oracles() override;
    Oracles(const Oracles&) = delete;
    Oracles& operator=(const Oracles&) = delete;

    void onEvent(const eng::Event& e) override;

    void beforeTouch();
    void afterTouch();
    // `move` names the move for the report (the monkey's move number).
    void afterMove(long move);
    bool insisting() const;

    std::vector<std::string> leakedLoops;  // "PATH: started on A, still playing on B at t=..."
    std::vector<std::string> deadEnds;     // "SCREEN: 120 s and N touches changed nothing ..."

private:
    struct Loop {
        std::string path;
        std::uint64_t tick = 0;
        std::string screen;
    };
    void screenChanged(const std::string& screen);
    double idleSeconds() const;

    std::map<unsigned, Loop> loops_;  // looping effects by id, as started
    std::string screen_;
    std::uint64_t lastChangeTick_ = 0;  // a touch changed something, or the screen came
    int idleTouches_ = 0;
    bool flagged_ = false;  // this stay's dead end is already reported
    long reactions_ = 0;    // events a touch may have caused
    long reactionsBefore_ = 0;
    std::string before_;
    bool changedScreen_ = false;
};

// What an animation leaves alone in the running scene's tree, as text.
std::string stillSignature();

}  // namespace monkey
