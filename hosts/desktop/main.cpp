// `lunetta`: the game in a window. SDL2 gives the window, an OpenGL ES 2.0
// context, input and sound; the shared host lifecycle runs the game.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Environment.h"
#include "GameState.h"
#include "HostCalls.h"
#include "InputMap.h"
#include "Options.h"
#include "Recorder.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "WindowFit.h"
#include "eng/Audio.h"
#include "eng/Background.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
#include "eng/Preload.h"
#include "eng/Renderer.h"
#include "eng/SdlMixerAudio.h"
#include "eng/Settings.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostBridge.h"
#include "lunetta/HostLifecycle.h"
#include "lunetta/TickClock.h"

#ifndef LUNETTA_DEFAULT_ASSET_DIR
#define LUNETTA_DEFAULT_ASSET_DIR ""
#endif

namespace {

using namespace lunetta::desktop;
using lunetta::host::TickClock;
using replay::ScriptPlayer;
using Clock = std::chrono::steady_clock;

constexpr int kExitUsage = 2;  // bad arguments, no display, no asset folder
// The window's icon: the castle of the station map.
constexpr const char* kIconAsset = "level selection/Castle-scene.png";

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on stderr when there is no sound card; the audio
// back end already says so in one warning, so ALSA is asked to keep quiet.
// SDL loads ALSA itself; the same library is reached here without linking it.
void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;  // no ALSA, nothing to quieten
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&ignoreAlsaError);
    }
    // Kept loaded: the handler must stay installed.
}

struct Drawable {
    int windowW = 0, windowH = 0;
    int pixelsW = 0, pixelsH = 0;
};

// What the session does besides playing: record, or play a script.
struct Session {
    Recorder* recorder = nullptr;
    const replay::Script* script = nullptr;
    std::string scriptName;
    std::uint64_t seed = 0;
    std::string screenshotFolder;  // F12, ends with '/'
};

// A new file in `folder` named after the local time, "-2", "-3" added when taken.
std::string screenshotPath(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "lunetta-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

class Player {
public:
    Player(const Options& options, HostCalls& calls, Session session)
        : options_(options), calls_(calls), session_(std::move(session)) {}

    int run();

private:
    bool openWindow(std::optional<ScriptPlayer::Surface> surface);
    bool makeContext();
    void setIcon();
    void closeWindow();
    Drawable drawable() const;
    void apply(const InputAction& action);
    void touch(const InputAction& action);
    void tick(bool last);
    void runDebugTimers(double seconds);
    std::optional<std::string> framePng(std::string* why);
    bool writeScreenshot(const std::string& file);
    bool writeAtExit(const std::string& file, const std::string& json);
    void loseContext();
    void draw();
    bool scriptPlaying() const { return script_ && script_->playing(); }

    const Options& options_;
    HostCalls& calls_;
    Session session_;
    std::unique_ptr<ScriptPlayer> script_;
    InputMapper input_;
    TickClock clock_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    bool running_ = true;
    bool inBackground_ = false;
    bool screenshotDone_ = false;
    bool screenshotFailed_ = false;
    bool contextLost_ = false;
    bool drawNeeded_ = false;
    bool screenshotAsked_ = false;
    bool recordingReported_ = false;
    // While recording, the one contact the game is given (as touch 0): a
    // script holds one touch at a time.
    std::optional<int> recordedContact_;
};

Drawable Player::drawable() const {
    Drawable d;
    SDL_GetWindowSize(window_, &d.windowW, &d.windowH);
    SDL_GL_GetDrawableSize(window_, &d.pixelsW, &d.pixelsH);
    return d;
}

bool Player::makeContext() {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
        std::fprintf(stderr, "lunetta: cannot create an OpenGL ES 2.0 context: %s\n",
                     SDL_GetError());
        return false;
    }
    // Vsync paces the loop; without it the loop waits for the next tick itself.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

bool Player::openWindow(std::optional<ScriptPlayer::Surface> surface) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    SDL_Rect usable{};
    ScreenArea area;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        area = {usable.x, usable.y, usable.w, usable.h};
    WindowSize size = fitWindow(area, options_.scale);
    // A script that starts with a surface plays at its size, unless --scale says otherwise.
    if (surface && !options_.scale) size = {surface->width, surface->height};

    window_ = SDL_CreateWindow("Lunetta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "lunetta: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    setIcon();
    return makeContext();
}

void Player::setIcon() {
    const auto bytes = eng::files::readAsset(kIconAsset);
    std::string why = "missing";
    const auto picture = bytes ? eng::decodePng(bytes->data(), bytes->size(), &why) : std::nullopt;
    if (!picture) {
        std::fprintf(stderr, "lunetta: no window icon: %s%s: %s\n", eng::files::assetRoot().c_str(),
                     kIconAsset, why.c_str());
        return;
    }
    // Square, the picture centred, so that no window manager stretches it.
    const int side = std::max(picture->width, picture->height);
    eng::Image icon(side, side);
    const int x0 = (side - picture->width) / 2, y0 = (side - picture->height) / 2;
    for (int y = 0; y < picture->height; ++y)
        std::copy_n(picture->pixel(0, y), static_cast<std::size_t>(picture->width) * 4,
                    icon.pixel(x0, y0 + y));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), side, side, 32,
                                                              side * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void Player::closeWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

void Player::touch(const InputAction& a) {
    eng::Director& director = eng::Director::instance();
    Recorder* rec = session_.recorder;
    if (!rec) {
        director.handleTouches(a.phase, &a.point, 1);
        return;
    }
    if (a.phase == eng::TouchPhase::Began) {
        if (recordedContact_) return;  // a second finger
        recordedContact_ = a.point.id;
    } else if (recordedContact_ != a.point.id) {
        return;
    }
    if (a.phase == eng::TouchPhase::Ended || a.phase == eng::TouchPhase::Cancelled)
        recordedContact_.reset();
    // The design units nearest the pointer that the script can hold; the game
    // is handed the view point the runner will make of them, which is within
    // a thousandth of a pixel of the pointer, so both runs get the same touch.
    const eng::Point guess = director.convertToGL({a.point.x, a.point.y});
    const float x = exactDesign(a.point.x, guess.x, [&](float c) {
        return director.convertToView({c, 0}).x;
    });
    const float y = exactDesign(a.point.y, guess.y, [&](float c) {
        return director.convertToView({0, c}).y;
    });
    const eng::Point view = director.convertToView({x, y});
    const eng::TouchPoint p{0, view.x, view.y};
    director.handleTouches(a.phase, &p, 1);
    rec->touch(a.phase, x, y);
}

void Player::apply(const InputAction& a) {
    eng::Director& director = eng::Director::instance();
    Recorder* rec = session_.recorder;
    switch (a.kind) {
        case InputAction::Kind::Touch:
            if (!scriptPlaying()) touch(a);
            break;
        case InputAction::Kind::BackKey:
            if (scriptPlaying()) break;
            director.handleBackKey();
            if (rec) rec->backKey();
            break;
        case InputAction::Kind::Screenshot:
            screenshotAsked_ = true;
            drawNeeded_ = true;
            break;
        case InputAction::Kind::Background:
            lunetta::host::enterBackground();
            if (rec) rec->pause();
            inBackground_ = true;
            break;
        case InputAction::Kind::Foreground:
            lunetta::host::enterForeground();
            if (rec) rec->resume();
            inBackground_ = false;
            clock_.reset();  // time away is not played back
            break;
        case InputAction::Kind::Resized: {
            const Drawable d = drawable();
            input_.setView(d.windowW, d.windowH, d.pixelsW, d.pixelsH);
            lunetta::host::surfaceChanged(d.pixelsW, d.pixelsH);
            if (rec) rec->surface(d.pixelsW, d.pixelsH);
            drawNeeded_ = true;
            break;
        }
        case InputAction::Kind::Exposed:
            drawNeeded_ = true;
            break;
        case InputAction::Kind::Quit:
            running_ = false;
            break;
    }
}

std::optional<std::string> Player::framePng(std::string* why) {
    const Drawable d = drawable();
    return eng::encodePng(eng::readScreen(d.pixelsW, d.pixelsH), why);
}

bool Player::writeScreenshot(const std::string& file) {
    const Drawable d = drawable();
    std::string why;
    const auto png = framePng(&why);
    if (png && eng::files::writeFileAtomically(file, png->data(), png->size(), &why)) {
        std::printf("lunetta: screenshot %dx%d written to %s\n", d.pixelsW, d.pixelsH,
                    file.c_str());
        std::fflush(stdout);
        return true;
    }
    std::fprintf(stderr, "lunetta: cannot write the screenshot %s: %s\n", file.c_str(),
                 why.c_str());
    return false;
}

bool Player::writeAtExit(const std::string& file, const std::string& json) {
    const std::string text = json + "\n";
    std::string why;
    if (eng::files::writeFileAtomically(file, text.data(), text.size(), &why)) return true;
    std::fprintf(stderr, "lunetta: cannot write %s: %s\n", file.c_str(), why.c_str());
    return false;
}

void Player::loseContext() {
    // Render targets are read back while the old context still holds them.
    eng::Renderer::instance().prepareForContextLoss();
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (!makeContext()) {
        running_ = false;
        return;
    }
    const Drawable d = drawable();
    lunetta::host::rendererInit(d.pixelsW, d.pixelsH, &lunettaCreateApplication);
    if (session_.recorder) session_.recorder->loseContext();
    std::printf("lunetta: GL context re-created\n");
    std::fflush(stdout);
}

void Player::runDebugTimers(double seconds) {
    if (options_.loseContextAfter && !contextLost_ && seconds >= *options_.loseContextAfter) {
        contextLost_ = true;
        loseContext();
    }
    if (options_.quitAfter && seconds >= *options_.quitAfter) running_ = false;
}

void Player::draw() {
    if (eng::Director::instance().openGLView()) eng::Director::instance().drawScene();
}

// One tick of the game; the last of a loop draws too.
void Player::tick(bool last) {
    if (script_) script_->beforeTick();
    if (last) {
        if (!lunetta::host::frame()) running_ = false;
    } else {
        eng::Director::instance().tick();
    }
    if (session_.recorder) session_.recorder->ticked();
    if (script_) script_->afterTick();
}

int Player::run() {
    // Played by hand, a change may wait a frame or two for its pictures while
    // the old screen draws; a script played or recorded must change on the
    // ticks the headless runner does.
    if (!session_.script && !session_.recorder) eng::Preloader::instance().setBlocking(false);
    std::optional<ScriptPlayer::Surface> surface;
    if (session_.script) {
        ScriptPlayer::Window window;
        window.resize = [this](int w, int h) {
            // Pixels to window units, as the window stands now.
            const Drawable d = drawable();
            const double sx = d.pixelsW > 0 ? double(d.windowW) / d.pixelsW : 1.0;
            const double sy = d.pixelsH > 0 ? double(d.windowH) / d.pixelsH : 1.0;
            SDL_SetWindowSize(window_, static_cast<int>(w * sx + 0.5),
                              static_cast<int>(h * sy + 0.5));
        };
        window.loseContext = [this] { loseContext(); };
        window.shot = [this](std::string* why) {
            draw();
            return framePng(why);
        };
        script_ = std::make_unique<ScriptPlayer>(*session_.script, session_.scriptName, window);
        surface = script_->prelude();
    }
    if (!openWindow(surface)) {
        closeWindow();
        return 1;
    }

    const Drawable start = drawable();
    input_.setView(start.windowW, start.windowH, start.pixelsW, start.pixelsH);
    std::printf("lunetta: %dx%d window (%dx%d pixels), %s on %s video%s\n", start.windowW,
                start.windowH, start.pixelsW, start.pixelsH,
                reinterpret_cast<const char*>(glGetString(GL_VERSION)), SDL_GetCurrentVideoDriver(),
                vsync_ ? "" : ", no vsync");
    std::fflush(stdout);

    if (Recorder* rec = session_.recorder) {
        rec->begin(session_.seed, eng::Settings::instance().entries());
        if (!rec->skippedSettings().empty()) {
            std::string keys;
            for (const auto& k : rec->skippedSettings())
                keys += (keys.empty() ? "" : ", ") + quoteArgument(k);
            std::fprintf(stderr,
                         "lunetta: the recording leaves out settings a script cannot set: %s\n",
                         keys.c_str());
        }
        rec->surface(start.pixelsW, start.pixelsH);
    }
    lunetta::host::rendererInit(start.pixelsW, start.pixelsH, &lunettaCreateApplication);

    Clock::time_point last = Clock::now();
    const std::uint64_t ticksAtOpen = eng::Director::instance().ticks();
    std::vector<InputAction> actions;
    while (running_) {
        if (inBackground_) {
            // Nothing runs while away; wake for events, and for the timers.
            SDL_WaitEventTimeout(nullptr, 100);
        }
        actions.clear();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            input_.map(e, actions);
        for (const InputAction& a : actions)
            apply(a);
        calls_.reap();

        // Real time since the last look at the clock, in ticks due.
        auto ticksDue = [&] {
            const Clock::time_point now = Clock::now();
            const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last);
            last = now;
            return clock_.advance(elapsed.count());
        };

        bool drew = false;
        if (!inBackground_) {
            int ticks = ticksDue();
            if (ticks == 0 && !drawNeeded_) {
                // Nothing new to show yet (a display faster than 60 Hz, or a
                // swap that does not wait for it): wait for the tick rather
                // than draw the same frame again.
                const auto ms = (clock_.nanosUntilNextTick() + 999'999) / 1'000'000;
                SDL_Delay(static_cast<Uint32>(std::clamp<std::int64_t>(ms, 1, 17)));
                ticks = ticksDue();
            }
            for (int i = 1; i <= ticks && running_; ++i)
                tick(i == ticks);
            // The last tick of the loop draws too; with none due the frame is drawn as it is.
            if (ticks == 0) draw();
            drew = true;
        } else {
            // Nothing is drawn while away: the window keeps its last frame.
            last = Clock::now();
        }
        drawNeeded_ = false;

        // Game time, not the wall clock: on a busy machine the game falls
        // behind, and a screenshot or a loss must come at the same moment
        // of play. While the game keeps up the two are the same.
        const eng::Director& director = eng::Director::instance();
        const double seconds =
            static_cast<double>(director.ticks() - ticksAtOpen) * director.animationInterval();
        if (drew) {
            if (options_.screenshotAfter && !screenshotDone_ &&
                seconds >= *options_.screenshotAfter) {
                screenshotDone_ = true;
                screenshotFailed_ = !writeScreenshot(options_.screenshotFile);
            }
            if (screenshotAsked_) {
                screenshotAsked_ = false;
                writeScreenshot(screenshotPath(session_.screenshotFolder));
            }
            SDL_GL_SwapWindow(window_);
        }
        runDebugTimers(seconds);
        if (session_.recorder && !session_.recorder->healthy() && !recordingReported_) {
            recordingReported_ = true;
            std::fprintf(stderr, "lunetta: cannot write the recording %s: %s\n",
                         options_.recordFile.c_str(), session_.recorder->error().c_str());
        }
    }

    bool failed = screenshotFailed_ || (script_ && script_->status() != 0);
    if (!options_.dumpAtExit.empty())
        failed |= !writeAtExit(options_.dumpAtExit, replay::treeDumpJson());
    if (!options_.settingsAtExit.empty())
        failed |= !writeAtExit(options_.settingsAtExit, replay::settingsJson());
    if (Recorder* rec = session_.recorder) {
        rec->finish(replay::screenDescription());
        if (!rec->healthy()) {
            if (!recordingReported_)
                std::fprintf(stderr, "lunetta: cannot write the recording %s: %s\n",
                             options_.recordFile.c_str(), rec->error().c_str());
            failed = true;
        } else {
            std::printf("lunetta: session recorded in %s\n", options_.recordFile.c_str());
        }
    }
    eng::background::finish();  // a picture still being written is kept
    eng::Settings::instance().flush();
    closeWindow();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedArguments parsed = parseArguments(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lunetta: %s (see lunetta --help)\n", parsed.error.c_str());
        return kExitUsage;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A script is read before anything opens: a bad one is a usage error.
    std::optional<replay::Script> script;
    if (!options.replayFile.empty()) {
        const auto text = eng::files::readFile(options.replayFile);
        if (!text) {
            std::fprintf(stderr, "lunetta: cannot read %s\n", options.replayFile.c_str());
            return kExitUsage;
        }
        script = replay::parseScript(*text);
        if (script->error) {
            std::fprintf(stderr, "lunetta: %s:%d: %s\n", options.replayFile.c_str(),
                         script->error->line, script->error->message.c_str());
            return kExitUsage;
        }
    }

    // Mesa refuses GLES contexts through GLX on X11; EGL gives them.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // One report per contact: no touches made up from the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL_VIDEODRIVER, when set, is the user's choice; otherwise only the
    // displays the environment names are tried.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    int init = -1;
    std::string initError;
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
        init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    } else if (const std::string drivers = videoDrivers(display, wayland); !drivers.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (init != 0) initError = SDL_GetError();
    if (const auto problem = displayProblem(init == 0 ? SDL_GetCurrentVideoDriver() : nullptr,
                                            initError.c_str(), display, wayland)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        SDL_Quit();
        return kExitUsage;
    }

    const std::string assets = options.assets.empty() ? LUNETTA_DEFAULT_ASSET_DIR : options.assets;
    if (assets.empty() || !isDirectory(assets)) {
        std::fprintf(
            stderr,
            "lunetta: no asset folder at '%s' (build the `assets` target, or pass --assets DIR)\n",
            assets.c_str());
        SDL_Quit();
        return kExitUsage;
    }
    // A script plays from the settings it sets, as lunetta-replay does: in a
    // fresh folder of its own, never over the player's progress.
    std::string temporaryData;
    if (script && options.data.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/lunetta-replay-XXXXXX";
        if (!mkdtemp(name.data())) {
            std::fprintf(stderr, "lunetta: cannot make a temporary data folder\n");
            SDL_Quit();
            return kExitUsage;
        }
        temporaryData = name;
    }
    const std::string data =
        !temporaryData.empty() ? temporaryData
        : options.data.empty()
            ? defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
            : options.data;
    if (data.empty()) {
        std::fprintf(stderr,
                     "lunetta: no folder for the game's data (HOME is unset): pass --data DIR\n");
        SDL_Quit();
        return kExitUsage;
    }

    eng::files::setAssetRoot(assets);
    eng::files::setWritablePath(data);
    eng::Settings::instance().open(eng::files::writablePath());
    // Recorded and replayed sessions use lunetta-replay's seed unless told otherwise.
    const bool scripted = script || !options.recordFile.empty();
    const std::uint64_t seed = options.seed.value_or(
        scripted ? 1
                 : static_cast<std::uint64_t>(
                       std::chrono::system_clock::now().time_since_epoch().count()));
    eng::ParticleSystem::setRandomSeed(seed);
    // Played in real time, the game never waits for a picture being saved; a
    // script's run waits, so its events come at the same ticks as headless.
    eng::background::setAwaitResults(scripted);
    std::printf("lunetta: assets %s, data %s, seed %llu\n", eng::files::assetRoot().c_str(),
                eng::files::writablePath().c_str(), static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    Recorder recorder;
    if (!options.recordFile.empty()) {
        std::string why;
        if (!recorder.open(options.recordFile, &why)) {
            std::fprintf(stderr, "lunetta: cannot write the recording %s: %s\n",
                         options.recordFile.c_str(), why.c_str());
            SDL_Quit();
            return kExitUsage;
        }
    }

    silenceAlsa();
    eng::Audio::useBackend(eng::makeSdlMixerAudio());

    Session session;
    session.recorder = recorder.isOpen() ? &recorder : nullptr;
    session.script = script ? &*script : nullptr;
    session.scriptName = options.replayFile;
    session.seed = seed;
    // Screenshots of a session in a temporary folder would go with it.
    session.screenshotFolder = temporaryData.empty() ? eng::files::writablePath() : "./";

    int status = 0;
    {
        HostCalls calls({.openUrls = options.openUrls});
        lunetta::host::setSink([&calls](std::string_view cls, std::string_view method,
                                        std::string_view arg) { calls.handle(cls, method, arg); });
        Player player(options, calls, session);
        status = player.run();
        lunetta::host::setSink({});
    }

    eng::Audio::useBackend(nullptr);
    SDL_Quit();
    if (!temporaryData.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temporaryData, ec);
    }
    return status;
}
