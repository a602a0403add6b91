/*
 * Keeps the running scene, the game clock and the mapping between view and design points, and
 * moves the game on by one fixed step per tick. A scene change asked for while a scene runs is
 * parked in pending_ and applied near the end of tick, after touches, actions and the scheduler,
 * so a scene is not swapped out under its own callbacks. A gated change waits until its condition
 * holds and then takes the same path. A timed transition occupies running_ itself until
 * finishTransition puts its inner scene there.
 */
#include "eng/Director.h"

#include "eng/Action.h"
#include "eng/Application.h"
#include "eng/Events.h"
#include "eng/Log.h"
#include "eng/Preload.h"
#include "eng/Scene.h"
#include "eng/TextureCache.h"

namespace eng {

Director& Director::instance() {
    // Never destroyed: nodes that die during exit still reach it.
    static Director* d = new Director();
    return *d;
}

void Director::reset() {
    Director& d = instance();
    // Scenes leave first, so their onExit still sees the old sizes, clock and touch handlers.
    d.releaseAll();
    d.view_ = nullptr;
    d.frameSize_ = {768, 1024};
    d.designSize_ = {768, 1024};
    d.interval_ = 1.0 / 60.0;
    d.intervalUnits_ = kUnitsPerSecond / 60;
    d.ticks_ = 0;
    d.intervalBaseTick_ = 0;
    d.intervalBaseTime_ = 0;
    d.animating_ = true;
    d.ended_ = false;
    d.onEnd_ = nullptr;
    d.touches_.reset();
    events::setClock(0, 0);
}

void Director::releaseAll() {
    gatedReady_ = nullptr;
    gatedMake_ = nullptr;
    Preloader::instance().clear();
    if (pending_) {
        pending_->release();
        pending_ = nullptr;
    }
    if (running_) {
        Scene* s = running_;
        // Cleared before onExit, so code called from there finds no running scene instead of one
        // being taken down.
        running_ = nullptr;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::drain();
}

// --- view and design space ---------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
    view_ = view;
    if (view_) setFrameSize(view_->frameSize());
}

void Director::setFrameSize(Size px) {
    if (px.width > 0 && px.height > 0) frameSize_ = px;
}

void Director::setDesignResolutionSize(Size design, ResolutionPolicy) {
    if (design.width > 0 && design.height > 0) designSize_ = design;
}

// Each axis scales on its own, and y flips because view points count down from the top. With a
// 1536 x 2048 frame and a 768 x 1024 design, (300, 500) becomes (150, 774).
Point Director::convertToGL(Point v) const {
    return {v.x * designSize_.width / frameSize_.width,
            designSize_.height - v.y * designSize_.height / frameSize_.height};
}

Point Director::convertToView(Point p) const {
    return {p.x * frameSize_.width / designSize_.width,
            (designSize_.height - p.y) * frameSize_.height / designSize_.height};
}

// --- screens ---------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    enterScene(scene, "run");
}

void Director::replaceScene(Scene* scene) {
    // The first request wins: the screen that made it reacts to nothing
    // more, so a later one comes from elsewhere and was made without knowing.
    if (!scene || pending_) return;
    // This reference passes on from pending_ without another retain and is given up when the scene
    // leaves.
    scene->retain();
    pending_ = scene;
}

void Director::replaceSceneWhen(std::function<bool()> ready, std::function<Scene*()> make) {
    if (pending_ || gatedReady_ || !ready || !make) return;
    if (ready()) {
        replaceScene(make());
        return;
    }
    gatedReady_ = std::move(ready);
    gatedMake_ = std::move(make);
}

void Director::enterScene(Scene* scene, const std::string& how) {
    // Handlers get no cancel here. A finger still down has no Touch afterwards, so its later moves
    // and end are skipped until it begins again.
    touches_.forgetTouches();
    running_ = scene;
    scene->onEnter();
    events::emit(EventKind::ScreenChange, runningScreenName(), how);
}

std::string Director::runningScreenName() const {
    const Scene* s = running_;
    if (auto* t = dynamic_cast<const TransitionScene*>(s); t && t->next()) s = t->next();
    if (!s) return {};
    if (!s->children().empty()) return s->children().front()->typeName();
    return s->typeName();
}

void Director::applyPendingScene() {
    if (!pending_) return;
    // Emptied first, so a scene requested from onExit or onEnter below is accepted and waits for
    // the next tick.
    Scene* next = std::exchange(pending_, nullptr);
    if (dynamic_cast<TransitionScene*>(running_)) finishTransition();
    Scene* old = std::exchange(running_, nullptr);
    auto leave = [](Scene* s) {
        if (!s) return;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    };
    auto* tr = dynamic_cast<TransitionScene*>(next);
    if (!tr) {
        leave(old);
        enterScene(next, "none");
        return;
    }
    const std::string how = tr->description();
    if (tr->isImmediate()) {
        Scene* inner = tr->takeNext();
        tr->release();
        leave(old);
        enterScene(inner, how);
        return;
    }
    // A timed hand-over: the old scene stops but stays on screen until the
    // transition ends; the new one runs from now on.
    if (old && old->isRunning()) old->onExit();
    // The old scene gets no cleanup or release here; it stays with the transition until
    // finishTransition calls dropPrevious.
    tr->begin(old);
    running_ = tr;
    tr->onEnter();
    tr->next()->onEnter();
    events::emit(EventKind::ScreenChange, runningScreenName(), how);
}

void Director::finishTransition() {
    auto* tr = dynamic_cast<TransitionScene*>(running_);
    if (!tr) return;
    tr->dropPrevious();
    Scene* inner = tr->takeNext();
    running_ = inner;  // already entered when the transition began
    tr->onExit();
    tr->cleanup();
    tr->release();
}

// --- clock ---------------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    const TimeUnits units = secondsToUnits(seconds);
    if (units <= 0 || units == kForever) return;
    // Time so far is banked at the old interval, and must be read before the base tick moves.
    // After 120 ticks at 1/60 s the base is 2 s; at 1/30 s, tick 150 then reads 3 s, where a plain
    // product would jump to 5 s.
    intervalBaseTime_ = gameTimeUnits();
    intervalBaseTick_ = ticks_;
    interval_ = seconds;
    intervalUnits_ = units;
}

TimeUnits Director::gameTimeUnits() const {
    return intervalBaseTime_ + static_cast<TimeUnits>(ticks_ - intervalBaseTick_) * intervalUnits_;
}

double Director::gameTime() const {
    return unitsToSeconds(gameTimeUnits());
}

void Director::stopAnimation() {
    animating_ = false;
}
void Director::startAnimation() {
    animating_ = true;
}

void Director::tick() {
    if (ended_ || !animating_) {
        touches_.dropAll();
        AutoreleasePool::drain();
        return;
    }
    ++ticks_;
    events::setClock(ticks_, gameTime());
    Preloader::instance().pump();
    if (gatedReady_ && gatedReady_()) {
        // Both callbacks are taken out before make runs, so the gate fires once.
        auto make = std::exchange(gatedMake_, nullptr);
        gatedReady_ = nullptr;
        replaceScene(make());
    }
    auto* tr = dynamic_cast<TransitionScene*>(running_);
    if (tr)
        touches_.dropAll();  // no input during a timed hand-over
    else
        touches_.deliver();
    if (tr) tr->advance(intervalUnits_);
    actions_.update(intervalUnits_);
    scheduler_.update(intervalUnits_);
    // Worked out before the calls below change pending_ and running_. Comparing tr with running_
    // comes before finished(), because a callback above may have taken the transition down.
    const bool leaving = pending_ || (tr && tr == running_ && tr->finished());
    if (tr && tr == running_ && tr->finished()) finishTransition();
    applyPendingScene();
    // Drained before the texture sweep, since objects waiting in the pool can still hold textures.
    AutoreleasePool::drain();
    // A screen that is gone leaves its pictures to the cache alone: drop them,
    // so each screen peaks with its own textures only.
    if (leaving) {
        TextureCache::instance().removeUnusedTextures();
        Preloader::instance().screenChanged();
    }
}

void Director::end() {
    if (ended_) return;
    // Set before the event and the callback, so a call to end() from either returns at once.
    ended_ = true;
    events::emit(EventKind::AppEnd, "end");
    if (onEnd_) onEnd_();
}

}  // namespace eng
