#pragma once
// What a host does to the running game, whatever the host is: the Android
// entry points call these, and so can the desktop player and headless runs.
// Everything here runs on the game thread (the host's GL thread) with the
// host's GL context current.
//
// The renderer initialisation, rendererInit(width, height, create), is called
// with the surface size in pixels each time the host has a new GL context:
//  - the first time in the process (no GL view attached to the scene manager,
//    no application yet) it sets the shared GL view's frame size, creates the
//    one application with `create` and runs it;
//  - every later time it only restores what the lost context held
//    (restoreAfterContextLoss) and creates nothing; the running scene stays.
//
//   lunetta::host::rendererInit(1080, 1440, &lunettaCreateApplication);
//   for (;;) {
//       ... hand over touches and the back key (eng::Director) ...
//       if (!lunetta::host::frame()) break;   // the game asked to end
//   }
#include <cstdint>
#include <string_view>

namespace eng {
class Application;
}

namespace lunetta::host {

// Posted, with no object, when the GL resources are back after a lost context.
inline constexpr std::string_view kComeToForegroundNotification = "event_come_to_foreground";

using ApplicationFactory = eng::Application* (*)();

void rendererInit(int width, int height, ApplicationFactory create);

// The restore path, in this order: the renderer's cached GL state is
// invalidated, its default programs reloaded and its primitives made anew,
// every texture is reloaded, kComeToForegroundNotification is posted, and the
// scene manager's default GL values are set again.
void restoreAfterContextLoss();

// The surface changed size without a new context. Non-positive sizes are ignored.
void surfaceChanged(int width, int height);

// Going to the background and returning. Before the application's handler
// runs, render targets are read back while the old context is still current,
// so that a restore can refill them. Nothing happens before the first launch.
void enterBackground();
void enterForeground();

// One frame: one tick of the scene manager, then the running scene drawn into
// the framebuffer bound now (once a GL view is attached). In the background
// (the animation stopped) nothing is ticked or drawn; the first frame after
// the return draws again. False once the game has asked to end; the host
// then closes.
bool frame();

// A host that renders whenever its display asks (Android, at 30, 60 or 120
// frames a second) plays the game at its true speed through timedFrame():
// the real time since the previous call, the launch or the return from the
// background becomes fixed ticks (TickClock.h: at most
// TickClock::kDefaultMaxTicks per call, the rest of a long stall dropped),
// then one frame is drawn, as frame() draws it. Time away in the
// background is not played back.
bool timedFrame();

// The real clock timedFrame() reads: monotonic nanoseconds from any fixed
// start. Null (the default) is the steady clock; tests hand in their own.
// Measuring starts over from the new clock's present.
using NanosClock = std::int64_t (*)();
void setRealTimeClock(NanosClock now);

}  // namespace lunetta::host
