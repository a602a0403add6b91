#pragma once
// Scheduled call-backs: call a function on a node every `interval` seconds of
// game time, the first call one interval after scheduling (interval 0: every
// tick). A call-back only runs while its node is running and dies with the
// node (or with its clean-up). Several intervals passing in one tick call it
// once for each. Call-backs scheduled during an update start on the next tick.
// Once a screen change is asked for, no call-back runs for the rest of the tick.
// Node::schedule is the usual way in.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "eng/GameTime.h"

namespace eng {

class Node;

class Scheduler {
public:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    void schedule(Node* target, const Key& key, std::function<void(float)> fn, float interval);
    void unschedule(Node* target, const Key& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const Key& key) const;
    std::size_t count() const;
    void update(TimeUnits dt);
    void clear();

private:
    struct Timer {
        Node* target;
        Key key;
        std::function<void(float)> fn;
        TimeUnits interval;
        TimeUnits elapsed;
        bool dead;
    };
    std::vector<std::unique_ptr<Timer>> timers_;
    bool updating_ = false;
};

}  // namespace eng
