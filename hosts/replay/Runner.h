#pragma once
// The headless replay runner: the game on surfaceless EGL with the silent
// audio back end and a quiet host sink, played by script commands
// (Script.h), its events written to OUT/events.jsonl (EventLog.h).
//
//   replay::Options o;
//   o.out = "out/demo";
//   replay::Runner run(o, stdout);
//   std::string why;
//   if (!run.open(&why)) fail(why);
//   replay::Outcome r = run.runScript(replay::parseScript(text));
//   if (r.status != replay::kOk) report(r.line, r.message);
//
// Commands and their effects:
//   surface W H     the renderer initialisation with a W x H surface: the first
//                   starts the game; a later one is a new GL context of that
//                   size (the lost-context restore path) and the new frame size.
//                   Any other command but setting before the first surface
//                   starts the game at 768 x 1024.
//   wait S          round(S x 60) ticks;  tick [N]  N ticks.
//   down/move/up    one touch (id 0) handed over now, delivered at the next tick;
//                   design units (y up) converted to view pixels.
//   cancel X Y      the touch cancelled (a host that went away while it was held).
//   tap X Y         down, one tick, up, one tick.
//   drag ...        down, then STEPS moves evenly spaced up to the end point,
//                   the ticks of S seconds spread over them (after move i the
//                   clock stands at round(i x S x 60 / STEPS) ticks from the
//                   start), then up.
//   tap-node IMG N  a tap at the centre of the world box of the N-th node, in
//                   tree order, that shows IMG and is visible with all its
//                   ancestors; fails (status 1) when there is none.
//   back, pause, resume, lose-context   the back key, going to the background,
//                   returning, a new context and the renderer initialisation.
//   shot F / dump F / settings F        a PNG of the frame at the surface size,
//                   {"scene", "time", "root"} (TreeDump.h), the settings store as
//                   a JSON object. Relative F is under Options::out; "-" is the
//                   standard output, or the answer's "result" when inline. A new
//                   F or a regular file (through a symbolic link: the file it
//                   names) is replaced whole; a pipe or a character device is
//                   written into and never replaced; anything else is refused
//                   (status 2), and so is a pipe nobody reads.
//   setting K V     stores V (true, false or a whole number) under key K in the
//                   settings store and flushes it, as an earlier run of the game
//                   would have left it; the game sees it where it next reads the
//                   key (the map reads the progress when it is entered). Unlike
//                   the other commands it does not start the game, so settings
//                   may come before the launch ("setting UserConsent true" skips
//                   the consent screen). Like the runner's files, the write is
//                   not in the event log. Fails (status 2) when the store cannot
//                   be written.
//   expect scene N  fails (status 1) unless the running screen's class is N.
//                   "expect scene CLASS NAME" also asks for the name of the
//                   screen's layer, for a layer that carries one.
// Updating never depends on drawing: with drawEveryTick a frame is drawn and
// presented after every tick, and the state is the same as without.
//
// One runner at a time per process: the engine and the game are singletons.
// The destructor ends the game and resets them, so another run can follow.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Script.h"
#include "Steps.h"

namespace eng {
class HeadlessGL;
struct Image;
}  // namespace eng

namespace replay {

class EventLog;

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // an expect or a tap-node failed
inline constexpr int kBroken = 2;  // unreadable or bad script, a file not written, no GL

struct Options {
    std::string assets;  // empty: the build's asset folder
    std::string data;    // empty: a fresh temporary folder, removed at the end
    std::string out = ".";
    std::uint64_t seed = 1;
    bool drawEveryTick = false;
    // With drawEveryTick: each tick and its frame, finished, is timed and
    // kept with the screen that ran it (TickTime), for benchmarks.
    bool timeTicks = false;
    // With timeTicks: while work runs off the game thread (pictures decoded
    // ahead, background work), each frame starts 1/60 s after the one before,
    // as a display's refresh paces a host, so that work gets the frames' idle
    // time as it does on a device. Other frames follow each other at once.
    bool paceWhileWorking = false;
};

struct TickTime {
    std::string screen;  // the running screen's class after the tick
    double seconds = 0;  // the tick, its frame drawn and finished
    // Its parts: the game's tick; drawing the frame (walking the tree and
    // handing the batches to GL); presenting and waiting for GL to finish,
    // where a software rasteriser spends its fill.
    double tick = 0, draw = 0, finish = 0;
    double pixels = 0;   // the quads' pixels, into targets too (RenderStats)
    bool asked = false;  // the game asked for a screen's pictures in the tick
};

struct Outcome {
    int status = kOk;
    int line = 0;         // the command's script line
    std::string message;  // why it failed
    std::string result;   // inline output, as JSON
};

class Runner {
public:
    // `standardOutput` takes what "-" writes when output is not inline.
    Runner(Options options, std::FILE* standardOutput);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Makes the output folder and OUT/events.jsonl, sets up the folders, the
    // audio, the host sink and the seed. False, with a reason, when it cannot.
    bool open(std::string* why);
    // One command; `inlineOutput` puts "-" output in Outcome::result.
    Outcome run(const Command& command, bool inlineOutput = false);
    // Every command in order, up to the first that fails.
    Outcome runScript(const Script& script);

    bool started() const { return gl_ != nullptr; }
    // Draws the running scene into the surface and presents it as a host's
    // frame would; nothing before the game starts or while it is away.
    void draw();
    // Draws as draw() does and reads the frame back into `out` (top row
    // first); false before the game starts.
    bool readFrame(eng::Image& out);
    // The timed ticks so far (Options::timeTicks); clearTickTimes forgets them.
    const std::vector<TickTime>& tickTimes() const { return tickTimes_; }
    void clearTickTimes() { tickTimes_.clear(); }
    // False once an event line could not be written.
    bool eventsWritten() const;

private:
    Outcome startGame(int width, int height, int line);
    Outcome surface(int width, int height, int line);
    void advance(long ticks);
    void touch(int phase, double x, double y);
    void play(const std::vector<Step>& steps);
    Outcome tapNode(const Command& c);
    Outcome write(const Command& c, const std::string& bytes, bool isJson, bool inlineOutput);
    std::string dumpJson() const;
    // The running screen's class, then its node name when it has one.
    std::string screenDescription() const;
    std::string settingsJson() const;

    Options options_;
    std::FILE* stdout_;
    std::FILE* events_ = nullptr;
    std::unique_ptr<EventLog> log_;
    std::unique_ptr<eng::HeadlessGL> gl_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    bool opened_ = false;
    int width_ = 0, height_ = 0;
    std::vector<TickTime> tickTimes_;
    // When the last timed frame began (Options::paceWhileWorking).
    std::optional<std::chrono::steady_clock::time_point> lastFrame_;
};

// The program: `lunetta-replay [--assets DIR] [--data DIR] [--out DIR]
// [--seed N] [--draw-every-tick] [--stdin] [SCRIPT]`. Messages go to `err`;
// with --stdin the commands come from `in`, one a line, each answered on `out`
// by one JSON line ({"ok": true[, "result": ...]} or {"ok": false, "error"});
// the run goes on after a failed command. Returns the exit status: the worst
// of the commands'.
int runMain(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace replay
