/*
 * Turns SDL events into InputAction values, appended to the caller's vector. map() sorts by event
 * type: mouse and key events are handled in place, while fingers go to mapFinger() and window
 * events to mapWindow(). Every change of a background flag passes through setBackgroundFlag(),
 * which also drops the touches held in mouseDown_ and fingers_. setView() has to come before
 * finger events, and again after a size change, because the window size starts at 0 and finger
 * positions are multiplied by it.
 */
#include "InputMap.h"

#include <algorithm>

namespace lunetta::desktop {

using eng::TouchPhase;
using Kind = InputAction::Kind;

void InputMapper::setView(int windowWidth, int windowHeight, int drawableWidth,
                          int drawableHeight) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    // A size of zero or less on either side gives a ratio of 1 instead of a division by zero or a
    // collapsed axis. A window 800 wide with a drawable 1600 wide gives 2, so a click at x 100 is
    // reported at 200.
    scaleX_ = windowWidth > 0 && drawableWidth > 0 ? double(drawableWidth) / windowWidth : 1.0;
    scaleY_ = windowHeight > 0 && drawableHeight > 0 ? double(drawableHeight) / windowHeight : 1.0;
}

eng::TouchPoint InputMapper::mousePoint(int id, int x, int y) const {
    return {id, static_cast<float>(x * scaleX_), static_cast<float>(y * scaleY_)};
}

void InputMapper::map(const SDL_Event& e, std::vector<InputAction>& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A second press without a release is dropped, so one contact never begins twice.
            if (mouseDown_) break;
            mouseDown_ = true;
            out.push_back(InputAction::touch(TouchPhase::Began,
                                             mousePoint(kMouseTouchId, e.button.x, e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Hovering is no touch. This also silences a drag that was cancelled by going to the
            // background, until the button is pressed again.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            out.push_back(InputAction::touch(TouchPhase::Moved,
                                             mousePoint(kMouseTouchId, e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // The press may have been cancelled by setBackgroundFlag() in the meantime; its
            // release must not end a touch that is already over.
            if (!mouseDown_) break;
            mouseDown_ = false;
            out.push_back(InputAction::touch(TouchPhase::Ended,
                                             mousePoint(kMouseTouchId, e.button.x, e.button.y)));
            break;
        case SDL_FINGERDOWN:
            mapFinger(e.tfinger, TouchPhase::Began, out);
            break;
        case SDL_FINGERMOTION:
            mapFinger(e.tfinger, TouchPhase::Moved, out);
            break;
        case SDL_FINGERUP:
            mapFinger(e.tfinger, TouchPhase::Ended, out);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                e.key.keysym.sym == SDLK_AC_BACK) {
                out.push_back(InputAction::of(Kind::BackKey));
            } else if (e.key.keysym.sym == SDLK_F12) {
                out.push_back(InputAction::of(Kind::Screenshot));
            }
            break;
        case SDL_WINDOWEVENT:
            mapWindow(e.window, out);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackgroundFlag(systemBackground_, true, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setBackgroundFlag(systemBackground_, false, out);
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.push_back(InputAction::of(Kind::Quit));
            break;
        default:
            break;
    }
}

void InputMapper::mapWindow(const SDL_WindowEvent& w, std::vector<InputAction>& out) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setBackgroundFlag(minimised_, true, out);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        // A minimised window can come back as maximised, so this clears the flag just as a restore
        // does.
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            setBackgroundFlag(minimised_, false, out);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            setBackgroundFlag(unfocused_, true, out);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setBackgroundFlag(unfocused_, false, out);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another monitor may have another pixel density
            out.push_back(InputAction::of(Kind::Resized));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(InputAction::of(Kind::Exposed));
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(InputAction::of(Kind::Quit));
            break;
        default:
            break;
    }
}

// `flag` must be one of the three members inBackground() reads, since comparing its result before
// and after is how a change is noticed. If the focus is lost and the window is then minimised,
// only the first reports Background; Foreground follows once both flags are clear again.
void InputMapper::setBackgroundFlag(bool& flag, bool value, std::vector<InputAction>& out) {
    const bool was = inBackground();
    flag = value;
    const bool now = inBackground();
    if (was == now) return;
    if (now) {
        // The game hears nothing while away; end what it was following.
        if (mouseDown_)
            out.push_back(InputAction::touch(TouchPhase::Cancelled, {kMouseTouchId, 0, 0}));
        for (const Finger& f : fingers_) {
            out.push_back(InputAction::touch(TouchPhase::Cancelled, {f.id, 0, 0}));
        }
        // Forgetting the touches makes later moves and releases of the same contacts fall through
        // as unknown, and frees their ids.
        mouseDown_ = false;
        fingers_.clear();
    }
    out.push_back(InputAction::of(now ? Kind::Background : Kind::Foreground));
}

// Gives the lowest id not in use: with 1 and 3 held the next finger gets 2. Returns -1 when all
// are taken. The search starts at 1 because 0 is the mouse's id.
int InputMapper::freeFingerId() const {
    for (int id = 1; id <= kMaxFingers; ++id) {
        const bool taken = std::any_of(fingers_.begin(), fingers_.end(),
                                       [id](const Finger& f) { return f.id == id; });
        if (!taken) return id;
    }
    return -1;
}

// A finger is known by its device and finger id together, as finger ids from two devices could
// coincide. A finger at x 0.5 in a window 800 wide with a ratio of 2 is reported at 800.
void InputMapper::mapFinger(const SDL_TouchFingerEvent& f, TouchPhase phase,
                            std::vector<InputAction>& out) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& known) {
        return known.device == f.touchId && known.finger == f.fingerId;
    });
    if (phase == TouchPhase::Began) {
        if (it != fingers_.end()) return;  // a second down without an up: keep the first
        const int id = freeFingerId();
        if (id < 0) return;  // more fingers than the engine follows
        // insert() may reallocate, so its result replaces `it`, and the code below can read the
        // new id through it.
        it = fingers_.insert(fingers_.end(), {f.touchId, f.fingerId, id});
    } else if (it == fingers_.end()) {
        // A move or lift of a finger that was over the limit, or whose touch was cancelled, has
        // nothing to continue.
        return;
    }
    // Fractions of the window, in drawable pixels.
    const eng::TouchPoint point{it->id, static_cast<float>(f.x * windowWidth_ * scaleX_),
                                static_cast<float>(f.y * windowHeight_ * scaleY_)};
    // `point` already holds a copy of the id, so the entry can go before the action is added; `it`
    // is invalid from here on.
    if (phase == TouchPhase::Ended) fingers_.erase(it);
    out.push_back(InputAction::touch(phase, point));
}

}  // namespace lunetta::desktop
