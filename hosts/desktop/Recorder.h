#pragma once
// A session in the window written as it goes as a script for lunetta-replay
// (hosts/replay/Script.h), so that playing it headless gives the same ticks
// and the same input in the same order, and so the same screens, tree and
// settings.
//
//   Recorder rec;
//   if (!rec.open(path, &why)) ...;
//   rec.begin(seed, eng::Settings::instance().entries());
//   rec.surface(w, h);                   // the game starts at this size
//   ... rec.touch(phase, x, y) (design units), rec.backKey(), rec.pause(), ...
//   ... rec.ticked() after every tick the window runs ...
//   rec.finish("MainScene");             // the ticks since the last line, an expect
//
// Each line is written whole with one write(2) as it happens (the ticks since
// the line before go first, as "tick N"), so a player that is stopped or
// killed leaves a script that plays up to its last input. The settings the
// session starts from come first as "setting" lines; entries a script cannot
// set (a word kept from a newer build, a key with a line break) are left out
// and reported by skippedSettings().
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/Touch.h"

namespace lunetta::desktop {

// The shortest text that the replay parser reads back (as a double, then the
// runner's float) as exactly `value`.
std::string scriptNumber(float value);

// On one axis: the design coordinate near `guess` that `toView` maps to
// exactly `view`, or to the closest it can when no float does (the engine's
// y flip is coarse near the top). The window hands the game toView of it,
// which is what the runner will hand over for the recorded number.
float exactDesign(float view, float guess, const std::function<float(float)>& toView);

class Recorder {
public:
    using Settings = std::map<std::string, std::string, std::less<>>;

    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates or truncates the file. False, with a reason, when it cannot.
    bool open(const std::string& path, std::string* why);
    bool isOpen() const { return fd_ >= 0; }
    // How to play it back, and the settings it starts from.
    void begin(std::uint64_t seed, const Settings& settings);
    // Written only when the size changes.
    void surface(int width, int height);
    void touch(eng::TouchPhase phase, float x, float y);
    void backKey() { line("back"); }
    void pause() { line("pause"); }
    void resume() { line("resume"); }
    void loseContext() { line("lose-context"); }
    void ticked() { ++pendingTicks_; }
    // The ticks since the last line, then "expect scene SCREEN" (none when
    // empty), and closes the file.
    void finish(const std::string& screen);

    // False once a line could not be written; the file then ends before it.
    bool healthy() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& skippedSettings() const { return skipped_; }

private:
    void line(const std::string& text);
    void write(const std::string& bytes);

    int fd_ = -1;
    long pendingTicks_ = 0;
    int width_ = 0, height_ = 0;
    std::string error_;
    std::vector<std::string> skipped_;
};

}  // namespace lunetta::desktop
