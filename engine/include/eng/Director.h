#pragma once
// The scene manager: the running scene, the fixed clock, screen changes, the
// design space and the view.
//
// One tick, in this order:
//   1. the clock moves by exactly one animation interval; a change waiting
//      for its screen's pictures is made once they are ready;
//   2. the input the host handed over since the last tick (touches, the back
//      key) is delivered to the running scene;
//   3. a running transition advances; the actions, then the scheduled
//      call-backs of running nodes advance by that interval;
//   4. a pending screen change takes effect: the old scene leaves, is cleaned
//      up and released with its whole tree;
//   5. autoreleased objects are freed.
// Once a screen change is asked for, the running scene reacts to nothing more:
// the rest of that tick's input is dropped, and no more of its actions (steps
// and call-backs of sequences included) or scheduled call-backs run before the
// change takes effect. So the first change asked for in a tick is the one made.
// While the animation is stopped, a tick advances nothing and input handed
// over meanwhile is dropped.
// Nothing in the engine reads the wall clock: game time is
// ticks * animation interval, so 240 ticks at 1/60 s are exactly 4.0 s.
//
// Space: the design resolution (768 x 1024) is stretched to the view by exact
// fit, x and y separately. View coordinates are pixels with y down; design
// coordinates have y up.
//
//   auto& d = Director::instance();
//   d.setFrameSize({1080, 1920});
//   d.setDesignResolutionSize({768, 1024}, ResolutionPolicy::ExactFit);
//   d.runWithScene(Title::scene());
//   for (;;) d.tick();
#include <cstdint>
#include <functional>
#include <string>

#include "eng/ActionManager.h"
#include "eng/GameTime.h"
#include "eng/Geometry.h"
#include "eng/Ref.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"

namespace eng {

class GLView;
class Scene;
class TransitionScene;

enum class ResolutionPolicy { ExactFit };

class Director {
public:
    static Director& instance();
    // Ends the running scene and everything pending, frees what was
    // autoreleased and resets clock, sizes and settings to their defaults.
    static void reset();

    // --- view and design space ---------------------------------------------
    // Attaches the host's view; the frame size follows the view's from now on.
    void setOpenGLView(GLView* view);
    GLView* openGLView() const { return view_; }
    void setFrameSize(Size pixels);
    Size frameSize() const { return frameSize_; }
    void setDesignResolutionSize(Size design, ResolutionPolicy policy);
    // The design size every screen lays out in.
    Size winSize() const { return designSize_; }
    // A point in view pixels (y down) to design units (y up).
    Point convertToGL(Point view) const;
    // Design units to view pixels (y down).
    Point convertToView(Point design) const;

    // --- screens ---------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current (or next) tick. A transition
    // scene hands over over its duration; a plain scene replaces at once.
    // Of several requests before the change takes effect, the first wins; the
    // others are ignored (and freed with the autorelease pool).
    void replaceScene(Scene* scene);
    // A change whose scene is made only once `ready()` holds: at the start
    // of each tick until it does (the running scene still drawn meanwhile,
    // reacting to nothing, as after replaceScene), then made with `make()`
    // and replaced by it. Ignored, like a second replaceScene, while another
    // change is pending.
    void replaceSceneWhen(std::function<bool()> ready, std::function<Scene*()> make);
    // From a replaceScene (or replaceSceneWhen) until the change takes effect.
    bool isSceneChangePending() const { return pending_ != nullptr || gatedReady_ != nullptr; }
    Scene* runningScene() const { return running_; }
    // The running screen's class name: the scene's first child's type.
    std::string runningScreenName() const;

    // --- clock -------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void tick();
    std::uint64_t ticks() const { return ticks_; }
    double gameTime() const;
    TimeUnits gameTimeUnits() const;

    // --- app ---------------------------------------------------------------------
    // Asks the host to end the app; ticks do nothing afterwards.
    void end();
    bool hasEnded() const { return ended_; }
    void setEndHandler(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // Launch steps that change nothing here: the engine only ever draws with
    // a 2D projection and has no statistics overlay to show.
    void setProjection2D() {}
    void setDisplayStats(bool) {}

    // --- input (from the host, any time; delivered at the next tick) ---------
    void handleTouches(TouchPhase phase, const TouchPoint* points, std::size_t n) {
        touches_.queueTouches(phase, points, n);
    }
    void handleBackKey() { touches_.queueBackKey(); }

    // --- drawing (DirectorDraw.cpp) -----------------------------------------------
    // Draws the running scene into the framebuffer bound now, at the frame
    // size, the design space stretched by exact fit (2D orthographic). A timed
    // fade goes through black; a timed cross-fade lays the next scene over the
    // previous one. Drawing reads the tree only: the same ticks give the same
    // state whether or not frames were drawn. While the animation is stopped
    // (the app in the background) nothing is drawn and the framebuffer keeps
    // what it had.
    void drawScene();
    // The GL values drawing assumes; the last step of the GL restore path.
    void setGLDefaultValues();

    ActionManager& actionManager() { return actions_; }
    Scheduler& scheduler() { return scheduler_; }
    TouchDispatcher& touchDispatcher() { return touches_; }

private:
    Director() = default;
    void applyPendingScene();
    void enterScene(Scene* scene, const std::string& how);
    void finishTransition();
    void releaseAll();

    GLView* view_ = nullptr;
    Size frameSize_{768, 1024};
    Size designSize_{768, 1024};
    double interval_ = 1.0 / 60.0;
    TimeUnits intervalUnits_ = kUnitsPerSecond / 60;
    std::uint64_t ticks_ = 0;
    std::uint64_t intervalBaseTick_ = 0;
    TimeUnits intervalBaseTime_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;
    std::function<bool()> gatedReady_;
    std::function<Scene*()> gatedMake_;
    std::function<void()> onEnd_;
    ActionManager actions_;
    Scheduler scheduler_;
    TouchDispatcher touches_;
};

}  // namespace eng
