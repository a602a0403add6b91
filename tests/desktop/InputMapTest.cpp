/*
 * Feeds hand-made SDL events to InputMapper::map() and compares the actions it appends with a list
 * written out in full. The builders zero an event and fill in a few fields, so neither a window
 * nor SDL's queue is needed. A single mapper lives through each test and carries held touches,
 * finger ids and the away state from one event to the next, so the order of the events matters.
 * Tests that check positions call setView() first, because the mapper scales to the drawable's
 * size.
 */
#include "InputMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::TouchPhase;
using lunetta::desktop::InputAction;
using lunetta::desktop::InputMapper;
using Kind = InputAction::Kind;

// Mouse positions are in window units. The state field stays zero even for a press, so down and up
// differ only in the event type.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, unlike the mouse's. The default device
// is an arbitrary number other than SDL_MOUSE_TOUCHID.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A nonzero repeat marks an event that the keyboard produced because the key is held.
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

InputAction touch(TouchPhase phase, int id, float x, float y) {
    return InputAction::touch(phase, {id, x, y});
}

class InputMapTest : public ::testing::Test {
protected:
    // Starts with an empty list but not with a fresh mapper, so a second call in the same test
    // would go on from the state the first one left.
    std::vector<InputAction> feed(std::initializer_list<SDL_Event> events) {
        std::vector<InputAction> out;
        for (const SDL_Event& e : events)
            mapper.map(e, out);
        return out;
    }
    InputMapper mapper;
};

TEST_F(InputMapTest, TheLeftButtonIsOneTouchInDrawablePixels) {
    // HiDPI: a 400 x 300 window drawn at 800 x 600 pixels.
    mapper.setView(400, 300, 800, 600);
    // The drawable is twice the window each way, so 10, 20 becomes 20, 40. The last motion follows
    // the release and yields nothing.
    const auto got = feed({mouseMotion(5, 5),  // no button held: nothing
                           mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(15, 25),
                           mouseButton(SDL_MOUSEBUTTONUP, 16, 26), mouseMotion(30, 30)});
    const std::vector<InputAction> want = {
        touch(TouchPhase::Began, InputMapper::kMouseTouchId, 20, 40),
        touch(TouchPhase::Moved, InputMapper::kMouseTouchId, 30, 50),
        touch(TouchPhase::Ended, InputMapper::kMouseTouchId, 32, 52),
    };
    EXPECT_EQ(got, want);
}

TEST_F(InputMapTest, OtherButtonsAndMadeUpMouseEventsAreIgnored) {
    mapper.setView(100, 100, 100, 100);
    const auto got = feed({
        mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
        mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT),
        // SDL's mouse copies of finger events: the finger is reported itself.
        mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        mouseMotion(2, 2, SDL_TOUCH_MOUSEID),
        mouseButton(SDL_MOUSEBUTTONUP, 2, 2, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        // And touch copies of the mouse.
        finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
        // An up without a down.
        mouseButton(SDL_MOUSEBUTTONUP, 3, 3),
    });
    // The right button, both kinds of copied event and the lone release must all leave the list
    // empty.
    EXPECT_TRUE(got.empty());
}

TEST_F(InputMapTest, FingersGetTheirOwnIdsAndPositionsOfTheDrawable) {
    mapper.setView(400, 300, 800, 600);
    // Positions are multiplied by the drawable's size alone: 0.5 of 800 is 400 and 0.25 of 600 is
    // 150.
    const auto got = feed({
        finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f),
        finger(SDL_FINGERDOWN, 7002, 0.25f, 0.5f),
        finger(SDL_FINGERMOTION, 7001, 0.75f, 0.25f),
        finger(SDL_FINGERUP, 7001, 0.75f, 0.5f),
        finger(SDL_FINGERMOTION, 7001, 0.1f, 0.1f),  // already lifted
        finger(SDL_FINGERDOWN, 7003, 0, 0),          // reuses the freed id
        finger(SDL_FINGERDOWN, 7001, 1, 1, 2),       // same finger id, other device
        finger(SDL_FINGERUP, 7002, 0.25f, 0.5f),
    });
    // Finger 7001 gets id 1 and 7002 gets id 2. When 7001 lifts, 7003 takes the free 1, so 7001 on
    // device 2 is a new finger and gets 3. Eight events give seven actions, since the motion after
    // the lift is dropped.
    const std::vector<InputAction> want = {
        touch(TouchPhase::Began, 1, 400, 150), touch(TouchPhase::Began, 2, 200, 300),
        touch(TouchPhase::Moved, 1, 600, 150), touch(TouchPhase::Ended, 1, 600, 300),
        touch(TouchPhase::Began, 1, 0, 0),     touch(TouchPhase::Began, 3, 800, 600),
        touch(TouchPhase::Ended, 2, 200, 300),
    };
    EXPECT_EQ(got, want);
}

TEST_F(InputMapTest, FingersBeyondWhatTheEngineFollowsAreDropped) {
    mapper.setView(100, 100, 100, 100);
    std::vector<InputAction> out;
    // Presses three fingers more than there are ids, without lifting one.
    for (int i = 0; i < InputMapper::kMaxFingers + 3; ++i) {
        mapper.map(finger(SDL_FINGERDOWN, 100 + i, 0, 0), out);
    }
    ASSERT_EQ(out.size(), static_cast<std::size_t>(InputMapper::kMaxFingers));
    // Ids run from 1 to kMaxFingers, which leaves 0 to the mouse.
    EXPECT_EQ(out.back().point.id, InputMapper::kMaxFingers);
    // The mouse still has its own id.
    out.clear();
    mapper.map(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].point.id, InputMapper::kMouseTouchId);
    // A finger that never got an id ends unheard.
    out.clear();
    // This is the second of the three dropped fingers. Its release must not end a touch that
    // belongs to another finger.
    mapper.map(finger(SDL_FINGERUP, 100 + InputMapper::kMaxFingers + 1, 0, 0), out);
    EXPECT_TRUE(out.empty());
}

TEST_F(InputMapTest, BackKeysAndTheScreenshotKeyOncePerPress) {
    // The two repeats, Space, Return and F11 yield nothing.
    const auto got =
        feed({key(SDLK_ESCAPE), key(SDLK_ESCAPE, 1), key(SDLK_BACKSPACE), key(SDLK_AC_BACK),
              key(SDLK_SPACE), key(SDLK_RETURN), key(SDLK_F12), key(SDLK_F12, 1), key(SDLK_F11)});
    // One each for Escape, Backspace and the AC Back key.
    std::vector<InputAction> want(3, InputAction::of(Kind::BackKey));
    want.push_back(InputAction::of(Kind::Screenshot));
    EXPECT_EQ(got, want);
}

TEST_F(InputMapTest, BackgroundWhileMinimisedOrUnfocusedReportedOnChange) {
    struct Step {
        SDL_Event event;
        std::vector<Kind> want;
    };
    // The steps share one mapper, so each expectation rests on the steps before it, and adding or
    // moving one can change the later ones. Lost focus and a minimised window are tracked apart:
    // after both, restoring the window is silent, and Foreground comes only once focus is back.
    // The first step is silent because the mapper starts in the foreground.
    const Step steps[] = {
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), {}},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), {Kind::Background}},
        {window(SDL_WINDOWEVENT_MINIMIZED), {}},  // already away
        {window(SDL_WINDOWEVENT_RESTORED), {}},   // still unfocused
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), {Kind::Foreground}},
        {window(SDL_WINDOWEVENT_MINIMIZED), {Kind::Background}},
        {window(SDL_WINDOWEVENT_RESTORED), {Kind::Foreground}},
        {window(SDL_WINDOWEVENT_HIDDEN), {Kind::Background}},
        {window(SDL_WINDOWEVENT_SHOWN), {Kind::Foreground}},
        {plain(SDL_APP_WILLENTERBACKGROUND), {Kind::Background}},
        {plain(SDL_APP_DIDENTERFOREGROUND), {Kind::Foreground}},
        {window(SDL_WINDOWEVENT_SIZE_CHANGED), {Kind::Resized}},
        {window(SDL_WINDOWEVENT_DISPLAY_CHANGED), {Kind::Resized}},
        {window(SDL_WINDOWEVENT_EXPOSED), {Kind::Exposed}},
        {window(SDL_WINDOWEVENT_CLOSE), {Kind::Quit}},
        {plain(SDL_QUIT), {Kind::Quit}},
    };
    int n = 0;
    for (const Step& s : steps) {
        // A new list for each step, so that an action too many is caught as well as one missing.
        std::vector<InputAction> out;
        mapper.map(s.event, out);
        std::vector<Kind> kinds;
        for (const InputAction& a : out)
            kinds.push_back(a.kind);
        EXPECT_EQ(kinds, s.want) << "step " << n;
        ++n;
    }
    // Resizing, exposing and quitting leave the away state alone, so the last return to the
    // foreground still holds.
    EXPECT_FALSE(mapper.inBackground());
}

TEST_F(InputMapTest, GoingAwayCancelsTouchesInProgress) {
    mapper.setView(100, 100, 100, 100);
    const auto got =
        feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),
              window(SDL_WINDOWEVENT_FOCUS_LOST),
              // Their ends come to nothing; the engine heard the cancel.
              mouseButton(SDL_MOUSEBUTTONUP, 10, 10), finger(SDL_FINGERUP, 9, 0.5f, 0.5f),
              window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    // The cancels come before Background, so the touches are closed by the time the engine hears
    // that it is away. They carry position 0, 0 instead of the last place touched. SDL's finger 9
    // appears under its mapped id, 1.
    const std::vector<InputAction> want = {
        touch(TouchPhase::Began, 0, 10, 10),   touch(TouchPhase::Began, 1, 50, 50),
        touch(TouchPhase::Cancelled, 0, 0, 0), touch(TouchPhase::Cancelled, 1, 0, 0),
        InputAction::of(Kind::Background),     InputAction::of(Kind::Foreground),
    };
    EXPECT_EQ(got, want);
}

}  // namespace
