/*
 * Runs the nodes' timers once per tick, either on each tick or at an interval with catch-up. A
 * timer is identified by its target and key. Unscheduling only marks it dead, and update() erases
 * the marked ones after its loop, so callbacks can change the list while it is being walked.
 */
#include "eng/Scheduler.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/Node.h"

namespace eng {

void Scheduler::schedule(Node* target, const Key& key, std::function<void(float)> fn,
                         float interval) {
    if (!target || !fn) return;
    const TimeUnits iv = secondsToUnits(interval);
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) {
            t->interval = iv;  // already scheduled: only the interval changes
            return;
        }
    }
    timers_.push_back(std::make_unique<Timer>(Timer{target, key, std::move(fn), iv, 0, false}));
}

void Scheduler::unschedule(Node* target, const Key& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->dead = true;
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
}

bool Scheduler::isScheduled(const Node* target, const Key& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
        return !t->dead && t->target == target && t->key == key;
    });
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; }));
}

void Scheduler::update(TimeUnits dt) {
    if (updating_) return;
    updating_ = true;
    const std::size_t count = timers_.size();  // new timers start next tick
    const Director& director = Director::instance();
    // Nothing more for a screen being replaced.
    for (std::size_t i = 0; i < count && !director.isSceneChangePending(); ++i) {
        // Points at the heap object, so t stays valid when a callback schedules a timer and
        // timers_ reallocates.
        Timer* t = timers_[i].get();
        if (t->dead || !t->target->isRunning()) continue;
        Node* target = t->target;
        // Keeps the target alive if its own callback drops the last other reference.
        target->retain();
        t->elapsed = addTime(t->elapsed, dt);
        if (t->interval == 0) {
            t->fn(static_cast<float>(unitsToSeconds(dt)));
        } else {
            // With an interval of 1000 units, an elapsed time of 2500 fires twice and leaves 500
            // for later ticks. The conditions are tested before each call because the previous one
            // may have unscheduled the timer or requested a scene.
            while (!t->dead && target->isRunning() && !director.isSceneChangePending() &&
                   reachedTime(t->elapsed, t->interval)) {
                t->elapsed -= t->interval;
                t->fn(static_cast<float>(unitsToSeconds(t->interval)));
            }
        }
        target->release();
    }
    updating_ = false;
    std::erase_if(timers_, [](const auto& t) { return t->dead; });
}

void Scheduler::clear() {
    // Erasing during an update would destroy the very function that is running, so the timers are
    // only marked.
    if (updating_) {
        for (auto& t : timers_)
            t->dead = true;
        return;
    }
    timers_.clear();
}

}  // namespace eng
