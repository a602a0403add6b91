#pragma once
// Touch input and the back key.
//
// The host hands over touches in view pixels (y down) and the back key at any
// time; the scene manager queues them and delivers them at the start of the
// next tick, to the running scene only (nothing while a timed transition runs).
//
// Two ways to receive touches:
//  - all-at-once: a handler gets the touches of one event as a set
//    (onTouchesBegan/Moved/Ended/Cancelled) and usually takes one of them;
//  - one-by-one: each touch is offered to the one-by-one handlers in priority
//    order (lower first, equal priorities in registration order). A handler
//    claims a touch by returning true from onTouchBegan and then receives its
//    moves and its end. A swallowing handler hides a touch it claimed from the
//    handlers after it and from every all-at-once handler.
// One-by-one handlers go first, then the all-at-once handlers get what is left.
// A handler registered or removed during delivery takes effect with the next
// event. When the game thread stalls and many events queue up for one tick,
// the moves between two other events are merged into one that takes each
// touch to its latest point; begins, ends, cancels and the back key are never
// dropped. A touch id that was never begun, or has ended, is ignored, and so are
// touches that began before the running screen changed. A cancel ends a touch
// where its last event put it, whatever point the host gives with it.
//
//   struct Map : Layer {
//       bool init() override { ...; setTouchEnabled(true); setKeypadEnabled(true); }
//       void onTouchesBegan(const TouchSet& t) override { hit(t.front()->location()); }
//       void onBackKey() override { ... }
//   };
#include <cstdint>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Ref.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    int id() const { return id_; }
    // Design units, y up.
    Point location() const { return location_; }
    Point previousLocation() const { return previous_; }
    Point startLocation() const { return start_; }
    Point delta() const { return location_ - previous_; }
    // View pixels, y down, as the host gave them.
    Point locationInView() const { return view_; }

private:
    friend class TouchDispatcher;
    int id_ = 0;
    Point location_, previous_, start_, view_;
};

using TouchSet = std::vector<Touch*>;

// What a node implements to receive touches (Layer does).
class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    // One-by-one.
    virtual bool onTouchBegan(Touch*) { return false; }
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
    // All-at-once.
    virtual void onTouchesBegan(const TouchSet&) {}
    virtual void onTouchesMoved(const TouchSet&) {}
    virtual void onTouchesEnded(const TouchSet&) {}
    virtual void onTouchesCancelled(const TouchSet&) {}
};

class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    virtual void onBackKey() {}
};

enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };

struct TouchPoint {
    int id = 0;
    float x = 0, y = 0;  // view pixels
};

class TouchDispatcher {
public:
    static constexpr std::size_t kMaxTouches = 16;
    // Queued events beyond which moves are merged.
    static constexpr std::size_t kMaxQueuedEvents = 1024;

    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;
    ~TouchDispatcher() { reset(); }

    // Registration; `node` is the handler's node, watched, not retained. A
    // handler only receives input while its node is running.
    void addAllAtOnce(Node* node, TouchHandler* h, int priority);
    void addOneByOne(Node* node, TouchHandler* h, int priority, bool swallows);
    void addBackKey(Node* node, BackKeyHandler* h);
    void removeTouch(const TouchHandler* h);
    void removeBackKey(const BackKeyHandler* h);
    void removeAll(const Node* node);

    // From the host, any time: queued until the next tick.
    void queueTouches(TouchPhase phase, const TouchPoint* points, std::size_t n);
    void queueBackKey();
    // Delivers what was queued (the scene manager calls it each tick).
    void deliver();
    // Forgets queued input and touches in progress.
    void dropAll();
    // Forgets queued input and ends every touch in progress now, as cancelled
    // where it last was (the app going to the background mid-drag).
    void cancelAll();
    // Forgets the touches in progress: a new screen hears nothing of touches
    // that began on the one before it.
    void forgetTouches();
    // Also forgets every handler.
    void reset();

    std::size_t activeTouches() const { return touches_.size(); }
    std::size_t handlerCount() const;

private:
    struct Entry {
        WeakRef<Node> node;
        TouchHandler* touch = nullptr;
        BackKeyHandler* back = nullptr;
        bool oneByOne = false;
        bool swallows = false;
        int priority = 0;
        std::uint64_t order = 0;
        bool removed = false;
        std::vector<Touch*> claimed;  // not retained: members of touches_
    };
    struct Queued {
        bool backKey = false;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;
    };
    void add(Entry e);
    // Merges queued moves once the queue is long (a stalled game thread).
    void makeRoom();
    void dispatch(TouchPhase phase, TouchSet& set);
    // dispatch() with the touches kept alive meanwhile (a handler may end the
    // scene); touches that end are forgotten after.
    void dispatchHeld(TouchPhase phase, TouchSet& set);
    Touch* find(int id) const;
    // Frees the entries removed or whose node has gone, unless a delivery runs.
    void sweep();
    void forget(Touch* t);

    std::vector<Entry*> entries_;  // sorted by (priority, order)
    std::vector<Queued> queue_;
    std::size_t compactAt_ = kMaxQueuedEvents;
    std::vector<Touch*> touches_;  // retained
    std::uint64_t nextOrder_ = 0;
    int delivering_ = 0;
};

}  // namespace eng
