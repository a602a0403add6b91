/*
 * Collects touches and back keys as they are reported and hands them to the registered handlers
 * when deliver runs. Queued points become Touch objects that live from begin to end or cancel;
 * dispatch offers each to the one-by-one handlers first, then gives those nobody swallowed to the
 * all-at-once handlers as a set. Handlers may register or unregister from inside a callback:
 * delivery walks a snapshot of entries_, removal just sets a flag, and sweep frees flagged entries
 * once no delivery is under way.
 */
#include <algorithm>

#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

// Keeps entries_ sorted by priority, lowest number first, and by registration among equals: adding
// A at 0, B at -1 and C at 0 gives B, A, C. Entries are allocated singly so that the pointers in a
// snapshot stay valid when the vector grows.
void TouchDispatcher::add(Entry e) {
    e.order = nextOrder_++;
    auto* entry = new Entry(std::move(e));
    auto pos = std::upper_bound(
        entries_.begin(), entries_.end(), entry, [](const Entry* a, const Entry* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        });
    entries_.insert(pos, entry);
}

void TouchDispatcher::addAllAtOnce(Node* node, TouchHandler* h, int priority) {
    if (!node || !h) return;
    Entry e;
    e.node = WeakRef<Node>(node);
    e.touch = h;
    e.priority = priority;
    add(std::move(e));
}

void TouchDispatcher::addOneByOne(Node* node, TouchHandler* h, int priority, bool swallows) {
    if (!node || !h) return;
    Entry e;
    e.node = WeakRef<Node>(node);
    e.touch = h;
    e.oneByOne = true;
    e.swallows = swallows;
    e.priority = priority;
    add(std::move(e));
}

// No priority is set, so back key handlers are called in the order they registered.
void TouchDispatcher::addBackKey(Node* node, BackKeyHandler* h) {
    if (!node || !h) return;
    Entry e;
    e.node = WeakRef<Node>(node);
    e.back = h;
    add(std::move(e));
}

// The flag takes effect at once, even for the rest of a dispatch in progress; the memory goes
// later, in sweep.
void TouchDispatcher::removeTouch(const TouchHandler* h) {
    for (Entry* e : entries_)
        if (e->touch == h) e->removed = true;
}

void TouchDispatcher::removeBackKey(const BackKeyHandler* h) {
    for (Entry* e : entries_)
        if (e->back == h) e->removed = true;
}

void TouchDispatcher::removeAll(const Node* node) {
    for (Entry* e : entries_)
        if (e->node.get() == node || e->node.expired()) e->removed = true;
}

std::size_t TouchDispatcher::handlerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry* e) { return !e->removed && !e->node.expired(); }));
}

void TouchDispatcher::queueTouches(TouchPhase phase, const TouchPoint* points, std::size_t n) {
    if (!points || n == 0) return;
    makeRoom();
    Queued q;
    q.phase = phase;
    q.points.assign(points, points + n);
    queue_.push_back(std::move(q));
}

void TouchDispatcher::queueBackKey() {
    makeRoom();
    Queued q;
    q.backKey = true;
    queue_.push_back(std::move(q));
}

void TouchDispatcher::makeRoom() {
    if (queue_.size() < compactAt_) return;
    // Moves in a row, with no begin, end, cancel or back key between them,
    // become one move holding each touch's latest point: handlers see every
    // touch arrive where it went, and no event that changes state is lost.
    std::vector<Queued> kept;
    kept.reserve(queue_.size());
    auto isMove = [](const Queued& q) { return !q.backKey && q.phase == TouchPhase::Moved; };
    for (Queued& q : queue_) {
        // For example, a move of touch 1 to (10, 10), a move of 1 to (12, 10) with 2 at (50, 50),
        // and an end of 1 become one move holding 1 at (12, 10) and 2 at (50, 50), then the end.
        if (!isMove(q) || kept.empty() || !isMove(kept.back())) {
            kept.push_back(std::move(q));
            continue;
        }
        std::vector<TouchPoint>& into = kept.back().points;
        for (const TouchPoint& p : q.points) {
            auto same = std::find_if(into.begin(), into.end(),
                                     [&](const TouchPoint& o) { return o.id == p.id; });
            if (same != into.end())
                *same = p;
            else
                into.push_back(p);
        }
    }
    queue_ = std::move(kept);
    // Only state changes left: let them grow rather than drop one, without
    // merging again at every event.
    compactAt_ = std::max(kMaxQueuedEvents, 2 * queue_.size());
}

Touch* TouchDispatcher::find(int id) const {
    for (Touch* t : touches_)
        if (t->id_ == id) return t;
    return nullptr;
}

// The claims hold bare pointers, so they go before the release. A touch no longer in touches_ was
// already released by forgetTouches, perhaps from within a callback, and must not be released
// twice.
void TouchDispatcher::forget(Touch* t) {
    for (Entry* e : entries_)
        std::erase(e->claimed, t);
    auto it = std::find(touches_.begin(), touches_.end(), t);
    if (it == touches_.end()) return;
    touches_.erase(it);
    t->release();
}

void TouchDispatcher::deliver() {
    if (queue_.empty()) return;
    std::vector<Queued> events;
    // Events queued by a handler during this delivery land in the emptied queue and wait for the
    // next call.
    events.swap(queue_);
    compactAt_ = kMaxQueuedEvents;
    ++delivering_;
    const Director& director = Director::instance();
    for (Queued& ev : events) {
        // The rest was meant for a screen that is being replaced.
        if (director.isSceneChangePending()) break;
        if (ev.backKey) {
            const std::vector<Entry*> snapshot = entries_;
            for (Entry* e : snapshot) {
                Node* n = e->node.get();
                if (director.isSceneChangePending()) break;
                // Nothing swallows a back key: each running handler gets it until one of them asks
                // for a scene change.
                if (!e->removed && e->back && n && n->isRunning()) e->back->onBackKey();
            }
            continue;
        }
        TouchSet set;
        for (const TouchPoint& p : ev.points) {
            const Point view{p.x, p.y};
            const Point at = director.convertToGL(view);
            Touch* t = find(p.id);
            if (ev.phase == TouchPhase::Began) {
                // A finger beyond the limit gets no Touch, so its moves and its end are skipped
                // below as well.
                if (t || touches_.size() >= kMaxTouches)
                    continue;  // a second begin keeps the first
                t = new Touch();
                t->id_ = p.id;
                t->start_ = t->previous_ = t->location_ = at;
                t->view_ = view;
                touches_.push_back(t);
            } else {
                if (!t) continue;  // never begun, or already ended
                // A cancel's point is not one the finger reached (hosts may send
                // none): the touch ends where it last was.
                if (ev.phase != TouchPhase::Cancelled) {
                    t->previous_ = t->location_;
                    t->location_ = at;
                    t->view_ = view;
                }
            }
            // A touch enters the set once even if the batch lists its id twice; its location is
            // then the last point given.
            if (std::find(set.begin(), set.end(), t) == set.end()) set.push_back(t);
        }
        if (set.empty()) continue;
        dispatchHeld(ev.phase, set);
    }
    --delivering_;
    sweep();
}

void TouchDispatcher::dispatch(TouchPhase phase, TouchSet& set) {
    const std::vector<Entry*> snapshot = entries_;
    const Director& director = Director::instance();
    // Asked again before each call, because the handler before may have removed this one, stopped
    // its node or requested a new scene.
    auto live = [&director](const Entry* e) {
        const Node* n = e->node.get();
        return !e->removed && e->touch && n && n->isRunning() && !director.isSceneChangePending();
    };
    TouchSet rest;
    for (Touch* t : set) {
        bool swallowed = false;
        for (Entry* e : snapshot) {
            if (!e->oneByOne || !live(e)) continue;
            if (phase == TouchPhase::Began) {
                // A handler may unregister itself while accepting the touch; it then gets no claim
                // and swallows nothing.
                if (e->touch->onTouchBegan(t) && !e->removed) {
                    e->claimed.push_back(t);
                    if (e->swallows) swallowed = true;
                }
            } else if (std::find(e->claimed.begin(), e->claimed.end(), t) != e->claimed.end()) {
                if (phase == TouchPhase::Moved) e->touch->onTouchMoved(t);
                if (phase == TouchPhase::Ended) e->touch->onTouchEnded(t);
                if (phase == TouchPhase::Cancelled) e->touch->onTouchCancelled(t);
                if (e->swallows) swallowed = true;
            }
            if (swallowed) break;
        }
        if (!swallowed) rest.push_back(t);
    }
    if (rest.empty()) return;
    for (Entry* e : snapshot) {
        if (e->oneByOne || !live(e)) continue;
        switch (phase) {
            case TouchPhase::Began:
                e->touch->onTouchesBegan(rest);
                break;
            case TouchPhase::Moved:
                e->touch->onTouchesMoved(rest);
                break;
            case TouchPhase::Ended:
                e->touch->onTouchesEnded(rest);
                break;
            case TouchPhase::Cancelled:
                e->touch->onTouchesCancelled(rest);
                break;
        }
    }
}

// The extra reference keeps each touch alive while callbacks run, even if one of them clears
// touches_. On an end or cancel, forget gives up the dispatcher's own reference, and the last loop
// gives up this one.
void TouchDispatcher::dispatchHeld(TouchPhase phase, TouchSet& set) {
    for (Touch* t : set)
        t->retain();
    dispatch(phase, set);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Touch* t : set)
            forget(t);
    for (Touch* t : set)
        t->release();
}

void TouchDispatcher::forgetTouches() {
    for (Entry* e : entries_)
        e->claimed.clear();
    for (Touch* t : touches_)
        t->release();
    touches_.clear();
}

void TouchDispatcher::sweep() {
    // A dispatch further up the stack may still hold these entries in its snapshot.
    if (delivering_ != 0) return;
    std::erase_if(entries_, [](Entry* e) {
        if (!e->removed && !e->node.expired()) return false;
        delete e;
        return true;
    });
}

void TouchDispatcher::cancelAll() {
    queue_.clear();
    compactAt_ = kMaxQueuedEvents;
    if (touches_.empty()) return;
    // A copy, because forget removes from touches_ while the set is being walked. With a scene
    // change pending no handler is called, but the touches are forgotten all the same.
    TouchSet set = touches_;
    ++delivering_;
    dispatchHeld(TouchPhase::Cancelled, set);
    --delivering_;
    sweep();
}

// The silent counterpart of cancelAll: queued events and live touches go, and no handler hears of
// it.
void TouchDispatcher::dropAll() {
    queue_.clear();
    compactAt_ = kMaxQueuedEvents;
    forgetTouches();
}

void TouchDispatcher::reset() {
    dropAll();
    // Entries are freed here without the check sweep makes, so this must run outside any delivery.
    for (Entry* e : entries_)
        delete e;
    entries_.clear();
}

}  // namespace eng
