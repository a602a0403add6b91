/*
 * Runs actions on a node by passing time down a tree of them: step takes the time of a tick and
 * returns what was left over once the action is done, or 0 while it still runs. Sequences and
 * endless repeats feed that remainder to whatever comes next, so no time is lost between steps.
 * startWithTarget must come before step and resets progress, which lets one object run again. A
 * null target_ means stopped, and is checked again after running a child.
 */
#include "eng/Action.h"

#include <algorithm>

#include "eng/Create.h"
#include "eng/Director.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    begun_ = false;
}

// Put off until the first step and run once per start; begun_ is set before onBegin, so a nested
// call does nothing.
void ActionInterval::begin() {
    if (begun_ || !target_) return;
    begun_ = true;
    onBegin();
}

TimeUnits ActionInterval::step(TimeUnits dt) {
    if (done_) return dt;
    if (!target_) return 0;
    begin();
    elapsed_ = addTime(elapsed_, dt);
    if (reachedTime(elapsed_, duration_)) {
        // Exactly 1.0, so the end state does not depend on how the ticks fell.
        update(1.0);
        done_ = true;
        const TimeUnits left = elapsed_ - duration_;
        return left > 0 ? left : 0;
    }
    update(static_cast<double>(elapsed_) / static_cast<double>(duration_));
    return 0;
}

DelayTime* DelayTime::create(double seconds) {
    return createObject<DelayTime>(seconds);
}

// --- Sequence -------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> steps) {
    return create(std::vector<Action*>(steps));
}

Sequence* Sequence::create(const std::vector<Action*>& steps) {
    return createObject<Sequence>(steps);
}

// Null steps are skipped, so the other methods use steps_ without checks. Each retain is paired
// with a release in the destructor.
bool ActionList::init(const std::vector<Action*>& steps) {
    for (Action* a : steps) {
        if (!a) continue;
        a->retain();
        steps_.push_back(a);
    }
    return true;
}

ActionList::~ActionList() {
    for (Action* a : steps_)
        a->release();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

TimeUnits Sequence::step(TimeUnits dt) {
    if (done_) return dt;
    TimeUnits left = dt;
    while (current_ < steps_.size()) {
        if (!target_) return 0;  // stopped from inside a step
        // A step asked for a screen change: the rest waits (and goes with the screen).
        if (Director::instance().isSceneChangePending()) return 0;
        Action* s = steps_[current_];
        if (!currentStarted_) {
            s->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With steps of 30 and 50 units and a tick of 100, the first interval returns 70, the
        // second 20, and the sequence ends returning 20.
        left = s->step(left);
        if (!target_ || !s->isDone()) return 0;
        ++current_;
        currentStarted_ = false;
    }
    done_ = true;
    return left;
}

void Sequence::stop() {
    // current_ equals the size once all steps have ended, hence the bounds check; a step not yet
    // started is not stopped.
    if (currentStarted_ && current_ < steps_.size()) steps_[current_]->stop();
    currentStarted_ = false;
    Action::stop();
}

TimeUnits Sequence::durationUnits() const {
    TimeUnits d = 0;
    for (const Action* a : steps_)
        d = addTime(d, a->durationUnits());
    return d;
}

// --- Spawn -----------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> steps) {
    return create(std::vector<Action*>(steps));
}

Spawn* Spawn::create(const std::vector<Action*>& steps) {
    return createObject<Spawn>(steps);
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (Action* a : steps_)
        a->startWithTarget(target);
}

TimeUnits Spawn::step(TimeUnits dt) {
    if (done_) return dt;
    TimeUnits left = dt;
    bool allDone = true;
    for (Action* s : steps_) {
        if (!target_ || Director::instance().isSceneChangePending()) return 0;
        if (s->isDone()) continue;  // ended on an earlier tick
        // Each child gets the full dt, as they run side by side. The smallest remainder belongs to
        // the one that ended last: children of 30 and 80 units in a tick of 100 leave 70 and 20,
        // so 20 is returned.
        const TimeUnits rest = s->step(dt);
        if (!target_) return 0;  // stopped from inside a step
        if (s->isDone())
            left = std::min(left, rest);
        else
            allDone = false;
    }
    if (!allDone) return 0;
    done_ = true;
    return left;
}

void Spawn::stop() {
    for (Action* a : steps_)
        if (!a->isDone()) a->stop();
    Action::stop();
}

TimeUnits Spawn::durationUnits() const {
    TimeUnits d = 0;
    for (const Action* a : steps_)
        d = std::max(d, a->durationUnits());
    return d;
}

// --- RepeatForever ----------------------------------------------------------------

RepeatForever* RepeatForever::create(Action* body) {
    return createObject<RepeatForever>(body);
}

bool RepeatForever::init(Action* body) {
    if (!body) return false;
    body_ = body;
    body_->retain();
    return true;
}

// body_ is unset when init refused a null body.
RepeatForever::~RepeatForever() {
    if (body_) body_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    passes_ = 0;
    body_->startWithTarget(target);
}

TimeUnits RepeatForever::step(TimeUnits dt) {
    TimeUnits left = dt;
    for (;;) {
        if (!target_ || Director::instance().isSceneChangePending()) return 0;
        // The remainder goes into the next pass: a 30-unit interval in a tick of 100 completes
        // three passes and is 10 units into the fourth. done_ is never set here, so a sequence
        // does not get past this action.
        left = body_->step(left);
        if (!target_ || !body_->isDone()) return 0;
        ++passes_;
        body_->startWithTarget(target_);
        // A body that takes no time would loop for ever inside one tick.
        if (body_->durationUnits() == 0) return 0;
    }
}

void RepeatForever::stop() {
    body_->stop();
    Action::stop();
}

}  // namespace eng
