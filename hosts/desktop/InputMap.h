#pragma once
// SDL events to what the player hands the game: touches in view pixels, the
// back key, going to the background and returning, a new window size, quit.
// No SDL call is made here, so tests feed it events they build.
//
//  - The left mouse button is one touch (id kMouseTouchId) while it is held;
//    fingers on a touch screen get ids from 1 up, each kept until its finger
//    lifts. SDL's mouse events made up from fingers, and its touch events
//    made up from the mouse, are ignored: each contact is reported once.
//  - Positions are in drawable pixels (y down): window coordinates times the
//    drawable / window ratio (HiDPI); finger positions are fractions of the
//    window.
//  - Escape, Backspace and the Android back key are the back key; F12 asks
//    for a screenshot; held keys repeating are not.
//  - The game is in the background while the window is minimised or hidden,
//    has lost the focus, or the system put the app there. Only changes are
//    reported; touches in progress are cancelled just before going there.
//
//   InputMapper input;
//   input.setView(windowW, windowH, drawableW, drawableH);
//   std::vector<InputAction> actions;
//   while (SDL_PollEvent(&e)) input.map(e, actions);
#include <SDL_events.h>

#include <cstdint>
#include <vector>

#include "eng/Touch.h"

namespace lunetta::desktop {

struct InputAction {
    enum class Kind { Touch, BackKey, Screenshot, Background, Foreground, Resized, Exposed, Quit };
    Kind kind = Kind::Touch;
    eng::TouchPhase phase = eng::TouchPhase::Began;
    eng::TouchPoint point;

    static InputAction of(Kind kind) {
        InputAction a;
        a.kind = kind;
        return a;
    }
    static InputAction touch(eng::TouchPhase phase, eng::TouchPoint point) {
        InputAction a;
        a.phase = phase;
        a.point = point;
        return a;
    }
    bool operator==(const InputAction& o) const {
        return kind == o.kind && phase == o.phase && point.id == o.point.id &&
               point.x == o.point.x && point.y == o.point.y;
    }
};

class InputMapper {
public:
    static constexpr int kMouseTouchId = 0;
    // The engine follows at most this many touches at once, the mouse included.
    static constexpr int kMaxFingers = static_cast<int>(eng::TouchDispatcher::kMaxTouches) - 1;

    // Window size (window units) and drawable size (pixels).
    void setView(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Appends what one event means, in order.
    void map(const SDL_Event& event, std::vector<InputAction>& out);
    bool inBackground() const { return minimised_ || unfocused_ || systemBackground_; }

private:
    struct Finger {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        int id = 0;
    };

    void mapWindow(const SDL_WindowEvent& w, std::vector<InputAction>& out);
    void setBackgroundFlag(bool& flag, bool value, std::vector<InputAction>& out);
    void mapFinger(const SDL_TouchFingerEvent& f, eng::TouchPhase phase,
                   std::vector<InputAction>& out);
    eng::TouchPoint mousePoint(int id, int x, int y) const;
    int freeFingerId() const;

    double scaleX_ = 1, scaleY_ = 1;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool mouseDown_ = false;
    std::vector<Finger> fingers_;
    bool minimised_ = false;
    bool unfocused_ = false;
    bool systemBackground_ = false;
};

}  // namespace lunetta::desktop
