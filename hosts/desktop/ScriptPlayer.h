#pragma once
// A lunetta-replay script played in the window in real time (--replay): the
// window runs its ticks at 60 a second, and before each tick the commands due
// by then are carried out, as the headless runner would carry them out
// between its ticks, so the game goes through the same states.
//
//   ScriptPlayer script(replay::parseScript(text), "walk.replay", window);
//   std::optional<WindowPixels> size = script.prelude();  // before the game starts
//   ... start the game ...
//   for each tick: script.beforeTick(); tick; script.afterTick();
//
// Differences from the headless runner, all about the window: "surface W H"
// resizes the window (the first one, before the game starts, is the size it
// opens at); "shot" reads the window; relative output files are under the
// current folder. A failed expect or tap-node, or an output file that cannot
// be written, is printed on the standard error and ends the script; the
// window stays open and playable.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Script.h"
#include "Steps.h"

namespace lunetta::desktop {

class ScriptPlayer {
public:
    struct Window {
        std::function<void(int width, int height)> resize;
        std::function<void()> loseContext;
        // The frame as it stands, drawn now, as PNG bytes; nothing (and why) on failure.
        std::function<std::optional<std::string>(std::string* why)> shot;
    };
    struct Surface {
        int width = 0, height = 0;
    };

    ScriptPlayer(replay::Script script, std::string name, Window window);

    // The settings before the game starts, and the first surface when it
    // comes first (the runner starts the game with it).
    std::optional<Surface> prelude();
    void beforeTick();
    void afterTick();

    bool playing() const { return playing_; }
    // 0, or 1 once a command failed.
    int status() const { return status_; }

private:
    void runDue();
    void run(const replay::Command& c);
    void fail(const replay::Command& c, const std::string& why);
    bool write(const replay::Command& c, const std::string& bytes);

    replay::Script script_;
    std::string name_;
    Window window_;
    std::size_t next_ = 0;
    std::vector<replay::Step> steps_;
    std::size_t step_ = 0;
    long pending_ = 0;
    long ticks_ = 0;
    bool playing_ = true;
    int status_ = 0;
};

}  // namespace lunetta::desktop
