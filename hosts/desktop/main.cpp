// `lunetta`: the game in a window. SDL2 gives the window, an OpenGL ES 2.0
// context, input and sound; the shared host lifecycle runs the game.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Environment.h"
#include "HostCalls.h"
#include "InputMap.h"
#include "Options.h"
#include "WindowFit.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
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
using Clock = std::chrono::steady_clock;

constexpr int kExitUsage = 2;  // bad arguments, no display, no asset folder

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

class Player {
public:
    Player(const Options& options, HostCalls& calls) : options_(options), calls_(calls) {}

    int run();

private:
    bool openWindow();
    bool makeContext();
    void closeWindow();
    Drawable drawable() const;
    void apply(const InputAction& action);
    void runDebugTimers(double seconds);
    bool writeScreenshot(const std::string& file);
    void loseContext();
    void draw();

    const Options& options_;
    HostCalls& calls_;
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

bool Player::openWindow() {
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
    const WindowSize size = fitWindow(area, options_.scale);

    window_ = SDL_CreateWindow("Lunetta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "lunetta: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    return makeContext();
}

void Player::closeWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

void Player::apply(const InputAction& a) {
    eng::Director& director = eng::Director::instance();
    switch (a.kind) {
        case InputAction::Kind::Touch:
            director.handleTouches(a.phase, &a.point, 1);
            break;
        case InputAction::Kind::BackKey:
            director.handleBackKey();
            break;
        case InputAction::Kind::Background:
            lunetta::host::enterBackground();
            inBackground_ = true;
            break;
        case InputAction::Kind::Foreground:
            lunetta::host::enterForeground();
            inBackground_ = false;
            clock_.reset();  // time away is not played back
            break;
        case InputAction::Kind::Resized: {
            const Drawable d = drawable();
            input_.setView(d.windowW, d.windowH, d.pixelsW, d.pixelsH);
            lunetta::host::surfaceChanged(d.pixelsW, d.pixelsH);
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

bool Player::writeScreenshot(const std::string& file) {
    const Drawable d = drawable();
    eng::Image image(d.pixelsW, d.pixelsH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> rows(image.rgba.size());
    glReadPixels(0, 0, d.pixelsW, d.pixelsH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one; the window is opaque whatever alpha says.
    const std::size_t stride = static_cast<std::size_t>(d.pixelsW) * 4;
    for (int y = 0; y < d.pixelsH; ++y) {
        const std::uint8_t* src =
            rows.data() + static_cast<std::size_t>(d.pixelsH - 1 - y) * stride;
        std::uint8_t* dst = image.pixel(0, y);
        for (std::size_t i = 0; i < stride; i += 4) {
            dst[i] = src[i];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i + 2];
            dst[i + 3] = 255;
        }
    }
    std::string why;
    const auto png = eng::encodePng(image, &why);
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

int Player::run() {
    if (!openWindow()) {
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

    lunetta::host::rendererInit(start.pixelsW, start.pixelsH, &lunettaCreateApplication);

    const Clock::time_point opened = Clock::now();
    Clock::time_point last = opened;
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
            for (int i = 1; i < ticks; ++i)
                eng::Director::instance().tick();
            // The last tick of the loop draws too; with none due the frame is drawn as it is.
            if (ticks > 0) {
                if (!lunetta::host::frame()) running_ = false;
            } else {
                draw();
            }
            drew = true;
        } else {
            // Nothing is drawn while away: the window keeps its last frame.
            last = Clock::now();
        }
        drawNeeded_ = false;

        const double seconds = std::chrono::duration<double>(Clock::now() - opened).count();
        if (drew) {
            if (options_.screenshotAfter && !screenshotDone_ &&
                seconds >= *options_.screenshotAfter) {
                screenshotDone_ = true;
                screenshotFailed_ = !writeScreenshot(options_.screenshotFile);
            }
            SDL_GL_SwapWindow(window_);
        }
        runDebugTimers(seconds);
    }

    eng::Settings::instance().flush();
    closeWindow();
    return screenshotFailed_ ? 1 : 0;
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
    const std::string data =
        options.data.empty() ? defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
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
    const std::uint64_t seed = options.seed.value_or(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    eng::ParticleSystem::setRandomSeed(seed);
    std::printf("lunetta: assets %s, data %s, seed %llu\n", eng::files::assetRoot().c_str(),
                eng::files::writablePath().c_str(), static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    silenceAlsa();
    eng::Audio::useBackend(eng::makeSdlMixerAudio());

    int status = 0;
    {
        HostCalls calls({.openUrls = options.openUrls});
        lunetta::host::setSink([&calls](std::string_view cls, std::string_view method,
                                        std::string_view arg) { calls.handle(cls, method, arg); });
        Player player(options, calls);
        status = player.run();
        lunetta::host::setSink({});
    }

    eng::Audio::useBackend(nullptr);
    SDL_Quit();
    return status;
}
