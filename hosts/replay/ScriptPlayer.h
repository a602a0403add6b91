#pragma once
// A lunetta-replay script played by a host that runs the game itself (the
// window's --replay, the browser page's play()): the host runs the ticks, and
// before each tick the commands due by then are carried out, as the headless
// runner would carry them out between its ticks, so the game goes through the
// same states.
//
//   ScriptPlayer script(replay::parseScript(text), "walk.replay", window);
//   std::optional<WindowPixels> size = script.prelude();  // before the game starts
//   ... start the game ...
//   for each tick: script.beforeTick(); tick; script.afterTick();
//
// Differences from the headless runner, all about the window: "surface W H"
// resizes the window (the first one, before the game starts, is the size it
// opens at); "shot" reads the window; relative output files are under the
// current folder, or go to the host's `output` when it has one. A failed
// expect or tap-node, or an output that cannot be written, is printed on the
// standard error and ends the script (failedLine, failure); the window stays
// open and playable.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Script.h"
#include "Steps.h"

namespace replay {

class ScriptPlayer {
public:
    struct Window {
        std::function<void(int width, int height)> resize;
        std::function<void()> loseContext;
        // The frame as it stands, drawn now, as PNG bytes; nothing (and why) on failure.
        std::function<std::optional<std::string>(std::string* why)> shot;
        // Where shot, dump and settings outputs go instead of files, by the
        // name the script gives; false (and why) when it cannot take one.
        std::function<bool(const std::string& name, const std::string& bytes, std::string* why)>
            output;
        // True while the host cannot go on (a context lost and not yet
        // back): the commands wait, and the host runs no tick meanwhile.
        std::function<bool()> waiting;
        // Called with true before and false after a setting command: what
        // the store reports then is the script's doing, not the game's, and
        // a host that logs events as the runner does leaves it out.
        std::function<void(bool)> mute;
    };
    struct Surface {
        int width = 0, height = 0;
    };

    ScriptPlayer(Script script, std::string name, Window window);

    // The settings before the game starts, and the first surface when it
    // comes first (the runner starts the game with it).
    std::optional<Surface> prelude();
    void beforeTick();
    void afterTick();

    bool playing() const { return playing_; }
    // 0, or 1 once a command failed.
    int status() const { return status_; }
    // The failed command's script line and why it failed.
    int failedLine() const { return failedLine_; }
    const std::string& failure() const { return failure_; }

private:
    void runDue();
    void run(const Command& c);
    void fail(const Command& c, const std::string& why);
    bool write(const Command& c, const std::string& bytes);

    Script script_;
    std::string name_;
    Window window_;
    std::size_t next_ = 0;
    std::vector<Step> steps_;
    std::size_t step_ = 0;
    long pending_ = 0;
    long ticks_ = 0;
    bool playing_ = true;
    int status_ = 0;
    int failedLine_ = 0;
    std::string failure_;
};

}  // namespace replay
