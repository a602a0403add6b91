#pragma once
// Actions change a node over game time.
//
// Time rules (every action obeys them):
//  - Time comes only from ticks: each tick advances a running node's actions
//    by exactly one animation interval (1/60 s). After n ticks an action, a
//    sequence of any steps or a repeat-forever stands where it would stand at
//    t = n / 60 s after it started.
//  - An action started on a node advances from the next action update that
//    runs while the node is running. Within a tick, touches and the back key
//    are handled before the actions advance, so an action started by a touch
//    handler takes its first step in that same tick; one started while the
//    actions advance (from a sequence's call-back, on any node, earlier or
//    later in the walk) or by a scheduled call-back takes its first step on
//    the next tick.
//  - A "To" action (MoveTo, ScaleTo, RotateTo, FadeTo, ...) reads the node's
//    start value on its first step, whether it runs alone or as a step of a
//    sequence: what the node holds when the action first moves it is where it
//    starts from.
//  - A step that ends inside a tick hands the rest of that tick to the next
//    step, so a sequence never lags. Every call-back of a sequence runs exactly
//    once per pass, in order, even when one tick crosses several steps.
//  - Once a screen change is asked for (Director.h), no action steps for the
//    rest of that tick, not even the next step of the sequence that asked.
//  - Zero-duration steps (instant actions, a duration of 0, or a negative
//    duration, which counts as 0) complete on the tick they are reached.
//  - Time is counted in exact units (GameTime.h), so a 4.0 s delay ends on
//    tick 240, not 241, and a half-way fade is exactly half-way.
//  - An action is created autoreleased, runs on one node at a time, and is
//    released by the node when it ends or is stopped. It never keeps its
//    node alive and never runs after its node is destroyed.
//
//   node->runAction(Sequence::create({DelayTime::create(2.0),
//                                     CallFunc::create(this, &Spa::openBox)}));
#include <initializer_list>
#include <vector>

#include "eng/GameTime.h"
#include "eng/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its node and reads its starting values.
    virtual void startWithTarget(Node* target);
    // Advances by dt. Returns the part of dt left over when the action
    // finished during this call, otherwise 0.
    virtual TimeUnits step(TimeUnits dt) = 0;
    virtual bool isDone() const { return done_; }
    // Unbinds the action; it does nothing more.
    virtual void stop() { target_ = nullptr; }
    // Total length (0 for instant actions, kForever for forever).
    virtual TimeUnits durationUnits() const { return 0; }
    double duration() const { return unitsToSeconds(durationUnits()); }

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;  // not retained: the node owns the action
    bool done_ = false;
    int tag_ = kInvalidTag;

private:
    friend class Node;
    // The first action walk (ActionManager) in which the action may step.
    unsigned long long firstWalk_ = 0;
};

// An action that spans a duration and maps its progress to update(t), t in [0, 1].
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    TimeUnits step(TimeUnits dt) override;
    TimeUnits durationUnits() const override { return duration_; }
    // Sets the state at progress t (easings may pass values outside [0, 1]).
    virtual void update(double t) = 0;
    // Reads the node's start values, once per start; the first step calls it.
    void begin();

protected:
    // What begin() reads; actions that start from the node's value override it.
    virtual void onBegin() {}
    void setDuration(double seconds) { duration_ = secondsToUnits(seconds); }
    void setDurationUnits(TimeUnits d) { duration_ = d; }

private:
    TimeUnits duration_ = 0;
    TimeUnits elapsed_ = 0;
    bool begun_ = false;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double seconds);
    bool init(double seconds) {
        setDuration(seconds);
        return true;
    }
    void update(double) override {}
};

// What a sequence and a spawn share: the steps they hold (each retained;
// a null step, a failed create(), is left out rather than crash).
class ActionList : public Action {
public:
    bool init(const std::vector<Action*>& steps);
    ~ActionList() override;
    std::size_t stepCount() const { return steps_.size(); }

protected:
    std::vector<Action*> steps_;
};

// Runs its steps one after another.
class Sequence : public ActionList {
public:
    static Sequence* create(std::initializer_list<Action*> steps);
    static Sequence* create(const std::vector<Action*>& steps);

    void startWithTarget(Node* target) override;
    TimeUnits step(TimeUnits dt) override;
    void stop() override;
    TimeUnits durationUnits() const override;

private:
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its steps side by side from the same start, each stepped in list
// order within a tick; it ends on the tick its longest step ends, handing
// what that step leaves of the tick on. It is one action, so it can be a
// step of a sequence or the body of a repeat.
//
//   cutter->runAction(Sequence::create({Spawn::create({MoveTo::create(0.5, chain),
//                                                      RotateTo::create(0.5, -90)}),
//                                       CallFunc::create(this, &Snow::snip)}));
class Spawn : public ActionList {
public:
    static Spawn* create(std::initializer_list<Action*> steps);
    static Spawn* create(const std::vector<Action*>& steps);

    void startWithTarget(Node* target) override;
    TimeUnits step(TimeUnits dt) override;
    void stop() override;
    // The longest step's.
    TimeUnits durationUnits() const override;
};

// Repeats its body for ever; a body of zero length runs once per tick.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* body);
    bool init(Action* body);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    TimeUnits step(TimeUnits dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    TimeUnits durationUnits() const override { return kForever; }
    // Passes completed so far.
    unsigned long passes() const { return passes_; }

private:
    Action* body_ = nullptr;
    unsigned long passes_ = 0;
};

}  // namespace eng
