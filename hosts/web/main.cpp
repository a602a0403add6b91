// The browser entry: the game on a WebGL 1 canvas, one frame per browser
// frame (emscripten_set_main_loop), the game's fixed ticks from the real
// time between frames as the other hosts run them (lunetta/HostLifecycle.h).
//
// The page (index.html, host.js) has put the first asset package under
// /assets and the saves from IndexedDB under /data before main runs; it
// hands over input, size, visibility and context changes through the
// lunetta_* functions below:
//   touches       in canvas pixels, y down; the mouse is touch 0, fingers 1 up
//   back key      Escape and Backspace
//   visibility    hidden: the background (music paused, the store flushed);
//                 shown: the foreground
//   a lost WebGL context: nothing ticks or draws until it is back; then its
//                 extensions are enabled again (GL.initExtensions: without
//                 them 32-bit index draws fail) and the engine restores what
//                 the context held
//   play(text)    a replay script, its ticks run as fast as the frames allow
//                 (not in real time), shots handed to the page
//   asset packages  only the first is in when main runs; the preloader's
//                 fetch step answers from the page's package state, so a
//                 screen change waits, the old screen drawing, until the
//                 packages holding the next screen's files are in (a script
//                 ticks only once every package is in, so it plays the same
//                 whatever the network does)
//   ?hold         (in the page's address) the game launches and waits at its
//                 first tick for play(), so a script starts where the replay
//                 runner starts it
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameState.h"
#include "PageBridge.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "WebAudio.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
#include "eng/Preload.h"
#include "eng/Renderer.h"
#include "eng/Settings.h"
#include "eng/Touch.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostBridge.h"
#include "lunetta/HostLifecycle.h"

namespace {

// A script's ticks in one browser frame: as many as fit in this, so the page
// still draws and answers while a long script plays.
constexpr double kScriptMillisPerFrame = 12;

// clang-format off
EM_JS(void, jsFrameDrawn, (const char* screen), { lunettaHost.frameDrawn(UTF8ToString(screen)); });
EM_JS(void, jsScriptEnded, (int line, const char* why), {
    lunettaHost.scriptEnded(line, UTF8ToString(why));
});
EM_JS(void, jsOutput, (const char* name, const std::uint8_t* bytes, int size), {
    lunettaHost.output(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, jsFixSurface, (int width, int height), { lunettaHost.fixSurface(width, height); });
EM_JS(void, jsLoseContext, (), { lunettaHost.loseContext(); });
EM_JS(void, jsEnded, (), { lunettaHost.ended(); });
EM_JS(int, jsHeld, (), { return lunettaHost.held ? 1 : 0; });
EM_JS(void, jsTouched, (int phase, int id, float x, float y), {
    lunettaHost.touched(phase, id, x, y);
});
EM_JS(void, jsEnableExtensions, (), {
    var c = GL.currentContext;
    if (!c) return;
    c.initExtensionsDone = false;
    GL.initExtensions(c);
});
EM_JS(void, jsWhenFile, (int token, const char* path), {
    lunettaHost.whenFile(UTF8ToString(path), function (ok) { Module._lunetta_file_in(token, ok ? 1 : 0); });
});
EM_JS(int, jsAssetsSettled, (), { return lunettaHost.assetsSettled() ? 1 : 0; });
// clang-format on

// Pictures decoded on this thread in one frame, at most: a change's
// pictures come over a few frames while the old screen keeps drawing.
constexpr double kDecodeMillisPerFrame = 6;

struct Page {
    int width = 0, height = 0;  // the drawing buffer
    bool contextLost = false;
    bool over = false;
    bool held = false;  // launched, waiting for play() at the first tick
    std::unique_ptr<replay::ScriptPlayer> script;
    std::unique_ptr<lunetta::web::PageEvents> events;
};

Page& page() {
    static Page p;
    return p;
}

// ---- the fetch step: the page's packages ----------------------------------------

std::map<int, std::function<void(bool)>>& fetchesWaiting() {
    static std::map<int, std::function<void(bool)>> waiting;
    return waiting;
}

void fetchFromPackages(const std::string& path, std::function<void(bool)> arrived) {
    static int nextToken = 1;
    const std::string& root = eng::files::assetRoot();  // ends in '/'
    const std::string relative = path.starts_with(root) ? path.substr(root.size()) : path;
    const int token = nextToken++;
    fetchesWaiting()[token] = std::move(arrived);
    jsWhenFile(token, relative.c_str());  // may answer at once
}

// Decodes what the preloader has fetched, within the frame's budget.
void decodeAhead() {
    eng::Preloader& pre = eng::Preloader::instance();
    const double until = emscripten_get_now() + kDecodeMillisPerFrame;
    do {
        const std::size_t before = pre.decodedCount();
        pre.pump(1);
        if (pre.decodedCount() == before) break;
    } while (emscripten_get_now() < until);
}

void frameDrawn() {
    jsFrameDrawn(eng::Director::instance().runningScreenName().c_str());
}

std::optional<std::string> framePng(std::string* why) {
    const Page& p = page();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    eng::Director::instance().drawScene();
    return eng::encodePng(eng::readScreen(p.width, p.height), why);
}

void resize(int width, int height) {
    Page& p = page();
    if (width <= 0 || height <= 0) return;
    p.width = width;
    p.height = height;
    lunetta::host::surfaceChanged(width, height);
}

void finishScript() {
    Page& p = page();
    const int line = p.script->status() != 0 ? std::max(1, p.script->failedLine()) : 0;
    const std::string why = p.script->failure();
    p.script.reset();
    eng::Preloader::instance().setBlocking(false);
    // Real time is measured afresh: the script's ticks are not owed again.
    lunetta::host::setRealTimeClock(nullptr);
    jsScriptEnded(line, why.c_str());
}

void end() {
    Page& p = page();
    p.over = true;
    emscripten_cancel_main_loop();
    eng::Settings::instance().flush();
    eng::Audio::useBackend(nullptr);
    if (p.script) finishScript();
    jsEnded();
}

void scriptFrame(Page& p) {
    eng::Director& d = eng::Director::instance();
    const double until = emscripten_get_now() + kScriptMillisPerFrame;
    // Every file in first: then each change waits for its pictures where the
    // headless runner's does, on the same tick.
    const bool assetsIn = jsAssetsSettled() != 0;
    // A change asked for before the script began may be waiting on pictures.
    if (assetsIn) {
        auto& pre = eng::Preloader::instance();
        for (std::size_t n = pre.decodedCount();; n = pre.decodedCount()) {
            pre.pump(1);
            if (pre.decodedCount() == n) break;
        }
    }
    while (assetsIn && p.script->playing() && !p.contextLost && !d.hasEnded()) {
        p.script->beforeTick();
        if (p.contextLost) break;  // the tick comes once the context is back
        d.tick();
        p.script->afterTick();
        if (emscripten_get_now() >= until) break;
    }
    if (!p.contextLost && d.isAnimating() && d.openGLView()) {
        d.drawScene();
        frameDrawn();
    }
    if (!p.script->playing()) finishScript();
}

void frame() {
    Page& p = page();
    if (p.over || p.contextLost) return;
    eng::Director& d = eng::Director::instance();
    if (p.script) {
        scriptFrame(p);
    } else if (p.held) {
        if (d.isAnimating() && d.openGLView()) {
            d.drawScene();
            frameDrawn();
        }
    } else {
        decodeAhead();
        const bool drawing = d.isAnimating() && d.openGLView();
        lunetta::host::timedFrame();
        if (drawing) frameDrawn();
    }
    if (d.hasEnded()) end();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lunetta_file_in(int token, int ok) {
    auto& waiting = fetchesWaiting();
    auto it = waiting.find(token);
    if (it == waiting.end()) return;
    auto arrived = std::move(it->second);
    waiting.erase(it);
    arrived(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void lunetta_touch(int phase, int id, float x, float y) {
    if (page().over || phase < 0 || phase > 3) return;
    eng::Director& d = eng::Director::instance();
    const eng::TouchPoint point{id, x, y};
    d.handleTouches(static_cast<eng::TouchPhase>(phase), &point, 1);
    const eng::Point design = d.convertToGL({x, y});
    jsTouched(phase, id, design.x, design.y);
}

// Where the n-th shown node with `image` is (replay::findShownNode), in
// canvas pixels as "x y"; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* lunetta_where(const char* image, int n) {
    static std::string at;
    const eng::Node* node = replay::findShownNode(image ? image : "", n, nullptr);
    if (!node) return "";
    const eng::Point view = eng::Director::instance().convertToView(replay::worldCentre(*node));
    at = std::to_string(view.x) + " " + std::to_string(view.y);
    return at.c_str();
}

EMSCRIPTEN_KEEPALIVE void lunetta_back() {
    if (!page().over) eng::Director::instance().handleBackKey();
}

EMSCRIPTEN_KEEPALIVE void lunetta_visible(int visible) {
    if (page().over) return;
    if (visible) {
        lunetta::host::enterForeground();
    } else {
        lunetta::host::enterBackground();
        // The tab may never come back: what the player did is kept now.
        eng::Settings::instance().flush();
    }
}

EMSCRIPTEN_KEEPALIVE void lunetta_resize(int width, int height) {
    if (!page().over) resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void lunetta_context_lost() {
    page().contextLost = true;
}

EMSCRIPTEN_KEEPALIVE void lunetta_context_restored() {
    Page& p = page();
    if (!p.contextLost || p.over) return;
    p.contextLost = false;
    jsEnableExtensions();
    lunetta::host::rendererInit(p.width, p.height, &lunettaCreateApplication);
}

// "" when the script started; otherwise why it could not.
EMSCRIPTEN_KEEPALIVE const char* lunetta_play(const char* text) {
    static std::string why;
    Page& p = page();
    if (p.over) return (why = "the game has ended").c_str();
    if (p.script) return (why = "a script is already playing").c_str();
    replay::Script script = replay::parseScript(text ? text : "");
    if (script.error)
        return (why = "line " + std::to_string(script.error->line) + ": " + script.error->message)
            .c_str();
    replay::ScriptPlayer::Window window;
    window.resize = [](int w, int h) {
        jsFixSurface(w, h);
        resize(w, h);
    };
    window.loseContext = [] {
        page().contextLost = true;
        jsLoseContext();
    };
    window.shot = [](std::string* whyNot) { return framePng(whyNot); };
    window.output = [](const std::string& name, const std::string& bytes, std::string*) {
        jsOutput(name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                 static_cast<int>(bytes.size()));
        return true;
    };
    window.waiting = [] { return page().contextLost; };
    window.mute = [](bool muted) { page().events->setMuted(muted); };
    p.held = false;
    eng::Preloader::instance().setBlocking(true);
    p.script = std::make_unique<replay::ScriptPlayer>(std::move(script), "play", window);
    if (const auto surface = p.script->prelude()) window.resize(surface->width, surface->height);
    return "";
}

}  // extern "C"

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "lunetta: no WebGL context\n");
        return 1;
    }
    Page& p = page();
    emscripten_webgl_get_drawing_buffer_size(gl, &p.width, &p.height);

    eng::files::setAssetRoot("/assets");
    eng::files::setWritablePath("/data");
    lunetta::web::saveToIndexedDB();
    p.events = std::make_unique<lunetta::web::PageEvents>(eng::files::writablePath(),
                                                          eng::files::assetRoot());
    lunetta::host::setSink(&lunetta::web::hostCall);
    if (auto web = lunetta::web::makeWebAudio()) eng::Audio::useBackend(std::move(web));
    eng::Settings::instance().open(eng::files::writablePath());
    p.held = jsHeld() != 0;
    eng::Preloader::instance().setFetchStep(&fetchFromPackages);
    // A held page plays a script from its first tick, blocking as the runner does.
    eng::Preloader::instance().setBlocking(p.held);
    // A page held for a script draws what lunetta-replay draws: its seed.
    eng::ParticleSystem::setRandomSeed(
        p.held ? 1
               : static_cast<std::uint64_t>(
                     std::chrono::system_clock::now().time_since_epoch().count()));
    lunetta::host::rendererInit(p.width, p.height, &lunettaCreateApplication);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
