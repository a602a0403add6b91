/*
 * Plays script commands against the real game inside this process, with a headless GL context,
 * silent audio and an event log in the output folder. open() sets the engine's shared singletons
 * up for one run, and the destructor puts them back, so one opened runner can exist at a time.
 * run() starts the game when a command first needs it, then turns input commands into ticks and
 * touches, or reads state out through write(). Failures come back as an Outcome with the script
 * line, and runScript() stops at the first one.
 */
#include "Runner.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include "EventLog.h"
#include "GameState.h"
#include "Json.h"
#include "Output.h"
#include "RunState.h"
#include "Steps.h"
#include "eng/Application.h"
#include "eng/Audio.h"
#include "eng/AudioBackend.h"
#include "eng/Background.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/HeadlessGL.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/ParticleSystem.h"
#include "eng/Preload.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Settings.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"
#include "eng/TreeDump.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostBridge.h"
#include "lunetta/HostLifecycle.h"

#ifndef LUNETTA_DEFAULT_ASSET_DIR
#define LUNETTA_DEFAULT_ASSET_DIR "assets"
#endif

namespace replay {
namespace {

namespace fs = std::filesystem;

bool gLive = false;  // one runner at a time: the engine is made of singletons

// The surface size used when the script reaches a command that needs the game before any surface
// command.
constexpr int kDefaultWidth = 768;
constexpr int kDefaultHeight = 1024;

Outcome failure(int status, int line, std::string message) {
    Outcome o;
    o.status = status;
    o.line = line;
    o.message = std::move(message);
    return o;
}

// The game's own statics, as a new process has them, so a later run in this
// process starts the app afresh.
void forgetGame() {
    delete eng::Application::instance();
    lunetta::resetRunState();
}

}  // namespace

Runner::Runner(Options options, std::FILE* standardOutput)
    : options_(std::move(options)), stdout_(standardOutput) {
    // Empty folders get defaults here, except data: left empty, it tells open() to make a
    // temporary folder.
    if (options_.assets.empty()) options_.assets = LUNETTA_DEFAULT_ASSET_DIR;
    if (options_.out.empty()) options_.out = ".";
}

// Claims the process for this runner and prepares the engine; the game itself is not started yet.
// A refusal before opened_ is set leaves the shared engine state untouched.
bool Runner::open(std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (opened_) return refuse("already open");
    if (gLive) return refuse("another run is live in this process");

    std::error_code ec;
    fs::create_directories(options_.out, ec);
    if (ec) return refuse("cannot make " + options_.out + ": " + ec.message());
    const std::string eventsPath = (fs::path(options_.out) / "events.jsonl").string();
    events_ = std::fopen(eventsPath.c_str(), "w");
    if (!events_) return refuse("cannot write " + eventsPath);

    dataDir_ = options_.data;
    if (dataDir_.empty()) {
        // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp overwrites the XXXXXX in
        // place, so tmpl holds the real folder name afterwards.
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/lunetta-replay-XXXXXX";
        if (!mkdtemp(tmpl.data())) return refuse("cannot make a temporary data folder");
        dataDir_ = tmpl;
        // Set only for a folder made here, because the destructor deletes the data folder with all
        // its contents when this is true. A folder given in the options is kept.
        ownDataDir_ = true;
    }

    // From here on the destructor does the full teardown, even if a later step in open() still
    // refuses.
    gLive = true;
    opened_ = true;
    eng::Director::reset();
    eng::setLogQuiet(true);  // every line is in events.jsonl
    eng::files::setAssetRoot(options_.assets);
    if (!eng::files::setWritablePath(dataDir_)) return refuse("cannot make " + dataDir_);
    // The log takes both folders as eng::files reports them, so it has to be built after the asset
    // root and the writable path are set.
    log_ = std::make_unique<EventLog>(events_, eng::files::writablePath(), eng::files::assetRoot());
    eng::TextureCache::instance().resetReports();
    eng::resetMissingAssetReports();
    eng::Audio::useBackend(eng::makeSilentAudio());
    // Host calls are events already; the sink only keeps them from going anywhere.
    lunetta::host::setSink([](std::string_view, std::string_view, std::string_view) {});
    eng::ParticleSystem::setRandomSeed(options_.seed);
    // The store is opened here rather than in startGame(), because a setting command may run
    // before the game exists.
    eng::Settings::instance().open(eng::files::writablePath());
    return true;
}

// Undoes open() in an order that matters: game objects and cached textures go while gl_ is alive,
// and the event file closes after the log that holds its pointer. A runner that never opened can
// own at most the event file.
Runner::~Runner() {
    if (!opened_) {
        if (events_) std::fclose(events_);
        return;
    }
    log_.reset();
    // The scene tree goes first, while its GL context still exists.
    eng::Director::reset();
    forgetGame();
    eng::SpriteFrameCache::instance().removeSpriteFrames();
    eng::TextureCache::instance().removeAllTextures();
    eng::Settings::instance().close();
    eng::Audio::useBackend(nullptr);
    lunetta::host::setSink({});
    gl_.reset();
    std::fclose(events_);
    if (ownDataDir_) {
        // With an error code, remove_all reports a failed deletion instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
    eng::setLogQuiet(false);
    // Cleared last, so that no other runner can open while the singletons are still being taken
    // down.
    gLive = false;
}

// Also true before the log exists, since no line can have been lost yet.
bool Runner::eventsWritten() const {
    return !log_ || log_->healthy();
}

// Creates the GL context and hands the game its first surface. If the context cannot be made, gl_
// stays null, so the next command that needs the game tries again.
Outcome Runner::startGame(int width, int height, int line) {
    std::string why;
    gl_ = eng::HeadlessGL::create(width, height, &why);
    if (!gl_) return failure(kBroken, line, "no headless GL: " + why);
    // Textures an earlier run in this process left alive (the renderer's own)
    // belong to a context that is gone.
    eng::Renderer::instance().invalidateStateCache();
    eng::TextureCache::instance().reloadAllTextures();
    // Kept for the lose-context command, which has to initialise the renderer again at the same
    // size.
    width_ = width;
    height_ = height;
    lunetta::host::rendererInit(width, height, &lunettaCreateApplication);
    return {};
}

// The first surface starts the game; a later one acts as a new surface with a new context. The
// context is recreated before the resize, and the stored size changes only once both have worked.
Outcome Runner::surface(int width, int height, int line) {
    if (!gl_) return startGame(width, height, line);
    std::string why;
    if (!gl_->recreateContext(&why)) return failure(kBroken, line, "no new GL context: " + why);
    if (!gl_->resize(width, height)) return failure(kBroken, line, "no GL surface of that size");
    width_ = width;
    height_ = height;
    lunetta::host::rendererInit(width, height, &lunettaCreateApplication);
    lunetta::host::surfaceChanged(width, height);
    return {};
}

// Runs the game forward in one of three ways: timed frame by frame, drawn through the host's frame
// call, or ticked without drawing. Timing wins when both options are set, and a count of zero or
// less does nothing.
void Runner::advance(long ticks) {
    for (long i = 0; i < ticks; ++i) {
        if (options_.timeTicks) {
            // The host's frame, in its parts.
            using Clock = std::chrono::steady_clock;
            const auto seconds = [](Clock::time_point a, Clock::time_point b) {
                return std::chrono::duration<double>(b - a).count();
            };
            eng::Director& d = eng::Director::instance();
            const eng::Renderer& r = eng::Renderer::instance();
            // While background work is pending, frames start at least about 16.7 ms apart, so that
            // work gets real time as it would at 60 frames a second. The first frame has no
            // predecessor and never waits. The sleep comes before start is taken, so it is not
            // measured.
            if (options_.paceWhileWorking && lastFrame_ &&
                (eng::Preloader::instance().working() || eng::background::pending() > 0))
                std::this_thread::sleep_until(*lastFrame_ + std::chrono::microseconds(16667));
            const auto start = Clock::now();
            lastFrame_ = start;
            gl_->bindViewFramebuffer();
            // A frame restarts the counts: what the tick paints is taken apart.
            const double before = r.stats().pixels;
            // Compared again after the tick, to record whether this tick itself made preload
            // requests.
            const std::size_t asks = eng::Preloader::instance().requestCount();
            if (d.isAnimating()) d.tick();
            const bool asked = eng::Preloader::instance().requestCount() != asks;
            const double painted = r.stats().pixels - before;
            const auto ticked = Clock::now();
            // Asked again because the tick may have changed whether the director is animating.
            const bool drew = d.isAnimating() && d.openGLView();
            if (drew) d.drawScene();
            const auto drawn = Clock::now();
            gl_->present();
            gl_->finish();
            const auto done = Clock::now();
            // Pixels add up from two counts. If the count goes from 5000 to 8000 during the tick
            // and the scene drawn next ends at 90000, the record says 3000 + 90000 = 93000.
            // Without a draw the count was not restarted, so adding it again would count old
            // pixels.
            tickTimes_.push_back({d.runningScreenName(), seconds(start, done),
                                  seconds(start, ticked), seconds(ticked, drawn),
                                  seconds(drawn, done), painted + (drew ? r.stats().pixels : 0),
                                  asked});
        } else if (options_.drawEveryTick) {
            gl_->bindViewFramebuffer();
            lunetta::host::frame();
            gl_->present();
        } else {
            eng::Director::instance().tick();
        }
    }
}

// Paints the current state without advancing the game; does nothing before the game starts or
// while the director is not animating.
void Runner::draw() {
    eng::Director& d = eng::Director::instance();
    if (!gl_ || !d.isAnimating()) return;
    gl_->bindViewFramebuffer();
    d.drawScene();
    gl_->present();
}

// Draws first, because plain ticks leave the framebuffer out of date. When draw() has nothing to
// do, the frame is read as it stands. Alpha is left alone here, unlike in the shot command.
bool Runner::readFrame(eng::Image& out) {
    if (!gl_) return false;
    draw();
    gl_->readFrame(out);
    return true;
}

// Takes design coordinates, as scripts and worldCentre() give them, and converts them because
// handleTouches() is fed view coordinates. The phase must be the number of an eng::TouchPhase
// value.
void Runner::touch(int phase, double x, double y) {
    eng::Director& d = eng::Director::instance();
    const eng::Point view = d.convertToView({static_cast<float>(x), static_cast<float>(y)});
    const eng::TouchPoint p{0, view.x, view.y};
    d.handleTouches(static_cast<eng::TouchPhase>(phase), &p, 1);
}

// Taps the centre of a node looked up at this moment. If the script asks for the third match and
// only two are visible, the failure reads "2 visible node(s) show ..., not 3".
Outcome Runner::tapNode(const Command& c) {
    long seen = 0;
    const eng::Node* found = findShownNode(c.text, c.count, &seen);
    if (!found) {
        if (seen == 0)
            return failure(kFailed, c.line, "tap-node: no visible node shows '" + c.text + "'");
        return failure(kFailed, c.line,
                       "tap-node: " + std::to_string(seen) + " visible node(s) show '" + c.text +
                           "', not " + std::to_string(c.count));
    }
    // The position is taken before the steps play: they run the game, which may remove the node,
    // so found is not used afterwards.
    const eng::Point centre = worldCentre(*found);
    play(tapSteps(centre.x, centre.y));
    return {};
}

// Ticks and touches run strictly in list order, so the game advances between the touches by just
// the ticks listed there.
void Runner::play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.kind == Step::Kind::Ticks)
            advance(s.ticks);
        else
            touch(static_cast<int>(s.phase), s.x, s.y);
    }
}

std::string Runner::dumpJson() const {
    return treeDumpJson();
}

std::string Runner::screenDescription() const {
    return replay::screenDescription();
}

std::string Runner::settingsJson() const {
    return replay::settingsJson();
}

// Sends a command's output to one of three places: "-" with inlineOutput puts it in the Outcome as
// JSON, with binary data as a base64 string; "-" alone writes to the standard output; anything
// else is a file path.
Outcome Runner::write(const Command& c, const std::string& bytes, bool isJson, bool inlineOutput) {
    if (c.text == "-" && inlineOutput) {
        Outcome o;
        o.result = isJson ? bytes : json::quoted(json::base64(bytes));
        return o;
    }
    // Only JSON gets a closing line break; an added byte would alter a picture's data.
    const std::string text = isJson ? bytes + "\n" : bytes;
    if (c.text == "-") {
        // fwrite may merely fill the buffer, so a full disk or closed pipe can first show at the
        // flush.
        if (std::fwrite(text.data(), 1, text.size(), stdout_) != text.size() ||
            std::fflush(stdout_) != 0)
            return failure(kBroken, c.line, "cannot write to the standard output");
        return {};
    }
    fs::path path(c.text);
    // With out set to "run1", "shots/a.png" is written to "run1/shots/a.png"; an absolute path is
    // used as given.
    if (path.is_relative()) path = fs::path(options_.out) / path;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // If the parent folder cannot be made, its error becomes the reason and writeOutput() is
    // skipped.
    std::string why = ec ? ec.message() : "";
    bool ok = false;
    if (!ec) {
        log_->setMuted(true);  // the runner's files are not the game's
        ok = writeOutput(path.string(), text, why);
        // Must follow on every path after muting, or the game's later events would be missing from
        // the log.
        log_->setMuted(false);
    }
    if (!ok) return failure(kBroken, c.line, "cannot write " + path.string() + ": " + why);
    return {};
}

// Carries out one command. Apart from surface, which brings its own size, and setting, a command
// that finds no GL context first starts the game at the default size.
Outcome Runner::run(const Command& c, bool inlineOutput) {
    if (!opened_) return failure(kBroken, c.line, "the runner is not open");
    // A setting may come before the game starts, as an earlier run's would.
    if (!gl_ && c.op != Op::Surface && c.op != Op::Setting) {
        Outcome o = startGame(kDefaultWidth, kDefaultHeight, c.line);
        if (o.status != kOk) return o;
    }
    const auto& n = c.numbers;
    switch (c.op) {
        case Op::Surface:
            // The command must already carry both width and height; they are not checked here.
            return surface(static_cast<int>(n[0]), static_cast<int>(n[1]), c.line);
        case Op::Wait:
        case Op::Tick:
        case Op::Down:
        case Op::Move:
        case Op::Up:
        case Op::Cancel:
        case Op::Tap:
        case Op::Drag:
            // Waits, ticks and coordinate touches all become one list of steps, so they share the
            // same path through play().
            play(timedSteps(c));
            return {};
        case Op::TapNode:
            return tapNode(c);
        case Op::Back:
            eng::Director::instance().handleBackKey();
            return {};
        case Op::Pause:
            lunetta::host::enterBackground();
            return {};
        case Op::Resume:
            lunetta::host::enterForeground();
            return {};
        case Op::LoseContext: {
            std::string why;
            if (!gl_->recreateContext(&why))
                return failure(kBroken, c.line, "no new GL context: " + why);
            // The size is unchanged, so the renderer is initialised again without the
            // surfaceChanged() call that surface() makes.
            lunetta::host::rendererInit(width_, height_, &lunettaCreateApplication);
            return {};
        }
        case Op::Shot: {
            // Draws afresh without a tick, so a shot shows the current state even when ticks are
            // not drawn, and taking one does not move the game on.
            gl_->bindViewFramebuffer();
            eng::Director::instance().drawScene();
            std::string why;
            // A screen shows colour only: what the blends left in the
            // frame's alpha (painted layers leave it low) is not seen.
            eng::Image frame = gl_->readFrame();
            // Pixels are four bytes each in RGBA order, so alpha sits at offsets 3, 7, 11 and so
            // on.
            for (std::size_t i = 3; i < frame.rgba.size(); i += 4)
                frame.rgba[i] = 255;
            const auto png = eng::encodePng(frame, &why);
            if (!png) return failure(kBroken, c.line, "shot: " + why);
            return write(c, *png, false, inlineOutput);
        }
        case Op::Dump:
            return write(c, dumpJson(), true, inlineOutput);
        case Op::Settings:
            return write(c, settingsJson(), true, inlineOutput);
        case Op::Setting: {
            auto& store = eng::Settings::instance();
            log_->setMuted(true);  // the runner's doing, not the game's
            // The words true and false are stored as booleans. Any other value must be an integer
            // that fits an int, since std::stoi throws otherwise.
            if (c.value == "true" || c.value == "false")
                store.setBool(c.text, c.value == "true");
            else
                store.setInt(c.text, std::stoi(c.value));
            // Flushed while still muted, so that neither the change nor the write reaches the
            // event log.
            const bool written = store.flush();
            log_->setMuted(false);
            if (!written)
                return failure(kBroken, c.line, "setting: the settings store cannot be written");
            return {};
        }
        case Op::ExpectScene: {
            // A script may name the full description or just the screen class; either match
            // passes.
            const std::string now = screenDescription();
            const std::string screenClass = eng::Director::instance().runningScreenName();
            if (now == c.text || screenClass == c.text) return {};
            return failure(kFailed, c.line,
                           "expect scene " + c.text + ": the running screen is " +
                               (now.empty() ? std::string("none") : now));
        }
    }
    // The switch has no default, which lets compilers warn about an Op without a case; this line
    // answers for a value outside the enum.
    return failure(kBroken, c.line, "unknown command");
}

// A script that failed to parse runs none of its commands. Otherwise commands run in order until
// one fails, and that Outcome is returned.
Outcome Runner::runScript(const Script& script) {
    if (script.error) return failure(kBroken, script.error->line, script.error->message);
    for (const Command& c : script.commands) {
        Outcome o = run(c);
        if (o.status != kOk) return o;
    }
    // A script holding only setting commands also ends up here, as those do not start the game.
    if (!gl_)
        return run(Command{Op::Tick, 0, {}, {}, 0, {}});  // an empty script still starts the game
    return {};
}

}  // namespace replay
