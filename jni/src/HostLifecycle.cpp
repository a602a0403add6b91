/*
 * Passes host events on to the engine's shared objects and turns real time into ticks for
 * timedFrame. One RealTime record holds the clock, the tick accumulator and the time last
 * measured; a launch, a return from the background and a change of clock restart it. frame ignores
 * that record and ticks once per call, and both frame functions finish in drawFrame.
 */
#include "lunetta/HostLifecycle.h"

#include <chrono>
#include <optional>

#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Notification.h"
#include "eng/Renderer.h"
#include "eng/TextureCache.h"
#include "lunetta/TickClock.h"

namespace lunetta::host {
namespace {

struct RealTime {
    NanosClock now = nullptr;
    TickClock ticks;
    std::optional<std::int64_t> last;  // none: the next timed frame starts measuring
};

// Built on first use, so it is ready whichever function is called first.
RealTime& realTime() {
    static RealTime r;
    return r;
}

std::int64_t nowNanos() {
    if (NanosClock now = realTime().now) return now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// From now on: nothing owed, and the next timed frame measures from here.
void restartRealTime() {
    RealTime& r = realTime();
    r.ticks.reset();
    r.last = nowNanos();
}

bool drawFrame(eng::Director& director) {
    if (director.openGLView()) director.drawScene();
    return !director.hasEnded();
}

}  // namespace

void setRealTimeClock(NanosClock now) {
    realTime().now = now;
    restartRealTime();  // times of two clocks do not compare
}

void rendererInit(int width, int height, ApplicationFactory create) {
    eng::Director& director = eng::Director::instance();
    // An application whose launch attached no view is still the one: a later
    // surface must not build a second.
    if (director.openGLView() || eng::Application::instance()) {
        restoreAfterContextLoss();
        return;
    }
    // Set before run(), so that launch code can already read the surface size.
    eng::GLView::shared().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    eng::Application* app = create ? create() : nullptr;
    if (!app) {
        eng::logError("no application to run");
        return;
    }
    if (!app->run()) eng::logError("the application did not launch");
    // Measured from after the launch, so loading time does not become ticks.
    restartRealTime();
}

void restoreAfterContextLoss() {
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.invalidateStateCache();
    // A failure is logged and the remaining steps still run.
    if (!renderer.reloadDefaultPrograms())
        eng::logError("the restored context could not build the drawing programs");
    renderer.reinitPrimitives();
    eng::TextureCache::instance().reloadAllTextures();
    eng::NotificationCenter::instance().post(kComeToForegroundNotification);
    eng::Director::instance().setGLDefaultValues();
}

void surfaceChanged(int width, int height) {
    eng::GLView::shared().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
}

void enterBackground() {
    eng::Application* app = eng::Application::instance();
    if (!app) return;
    eng::Renderer::instance().prepareForContextLoss();
    app->applicationDidEnterBackground();
}

void enterForeground() {
    eng::Application* app = eng::Application::instance();
    if (!app) return;
    app->applicationWillEnterForeground();
    restartRealTime();  // time away is not played back
}

bool frame() {
    eng::Director& director = eng::Director::instance();
    if (!director.isAnimating()) return !director.hasEnded();
    director.tick();
    return drawFrame(director);
}

bool timedFrame() {
    eng::Director& director = eng::Director::instance();
    // Returns before touching the clock, so r.last goes stale while paused; enterForeground
    // replaces it.
    if (!director.isAnimating()) return !director.hasEnded();
    RealTime& r = realTime();
    const std::int64_t now = nowNanos();
    // At 60 ticks a second, calls 33,333,333 ns apart give 1 tick and then 2, as the remainder
    // carries over. Calls 8,333,333 ns apart often give 0, and the scene is still drawn.
    const int due = r.last ? r.ticks.advance(now - *r.last) : 0;
    r.last = now;
    for (int i = 0; i < due; ++i)
        director.tick();
    return drawFrame(director);
}

}  // namespace lunetta::host
