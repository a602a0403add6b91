/*
 * Checks the engine's base pieces one by one: reference counts with the autorelease pool, weak
 * references, arrays, geometry, logging, notifications and random numbers. The ownership tests
 * count destructor runs in a local int, so a freed object shows up as a number rather than by
 * touching dead memory. The pool, the notification center and the log's quiet flag outlive a
 * single test, so tests that change them drain, clear or switch them back before ending.
 */
#include <gtest/gtest.h>

#include "EventRecorder.h"
#include "eng/Array.h"
#include "eng/Geometry.h"
#include "eng/Log.h"
#include "eng/Notification.h"
#include "eng/Random.h"
#include "eng/Ref.h"

using namespace eng;
using testing_support::EventRecorder;

namespace {
// Starts with one reference, held by whoever called new. The counter is borrowed and written in
// the destructor, so it must outlive the probe.
struct Probe : Ref {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};
}  // namespace

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int deaths = 0;
    auto* kept = new Probe(&deaths);
    auto* dropped = new Probe(&deaths);
    kept->autorelease();
    dropped->autorelease();
    // The autorelease above only puts off a release, so kept stands at 2 here and the drain takes
    // it to 1, while dropped goes from 1 to 0.
    kept->retain();
    AutoreleasePool::drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->refCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(AutoreleasePool::pending(), 0u);
}

TEST(Ref, DrainReleasesWhatDestructorsAutorelease) {
    int deaths = 0;
    struct Chain : Probe {
        Chain(int* d, Ref* next) : Probe(d), next_(next) {}
        // Runs in the middle of the drain, so the pool grows while it is being emptied. One drain
        // must pick up the late entry too, giving two deaths: the chain and then the tail.
        ~Chain() override { next_->autorelease(); }
        Ref* next_;
    };
    auto* tail = new Probe(&deaths);
    (new Chain(&deaths, tail))->autorelease();
    AutoreleasePool::drain();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, RefPtrAndWeakRef) {
    int deaths = 0;
    auto* p = new Probe(&deaths);
    WeakRef<Probe> weak(p);
    {
        // Takes a reference of its own, which makes two. That is why the raw release below does
        // not kill the probe.
        RefPtr<Probe> strong(p);
        p->release();  // the RefPtr now holds the only reference
        EXPECT_EQ(weak.get(), p);
        RefPtr<Probe> copy = strong;
        EXPECT_EQ(p->refCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(weak.expired());
    WeakRef<Probe> copyOfDead = weak;
    EXPECT_EQ(copyOfDead.get(), nullptr);
}

TEST(Array, KeepsInsertionOrderAndOwnsItsItems) {
    int deaths = 0;
    auto* list = Array::create();
    list->retain();
    Probe* items[3];
    for (auto*& it : items) {
        it = new Probe(&deaths);
        list->add(it);
        // Gives up the test's reference, leaving the array as sole owner, so removing an item
        // below destroys it at once.
        it->release();
    }
    // A null item is dropped without taking a slot: the count stays 3.
    list->add(nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(list->at(0), items[0]);
    EXPECT_EQ(list->at(2), items[2]);
    EXPECT_EQ(list->at(3), nullptr);
    list->remove(items[1]);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list->at(1), items[2]);
    list->remove(items[1]);  // absent now: ignored
    list->removeAt(9);
    EXPECT_EQ(list->count(), 2u);
    list->release();
    AutoreleasePool::drain();
    EXPECT_EQ(deaths, 3);
}

TEST(Geometry, RectsAndPoints) {
    // Covers x from 10 to 40 and y from 20 to 60. Points on either edge count as inside, yet
    // rectangles that share just an edge do not intersect.
    const Rect r{10, 20, 30, 40};
    struct Case {
        Point p;
        bool inside;
    } cases[] = {{{10, 20}, true},
                 {{40, 60}, true},
                 {{25, 40}, true},
                 {{9.9f, 30}, false},
                 {{25, 60.1f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

    EXPECT_TRUE(r.intersectsRect({35, 55, 10, 10}));
    EXPECT_FALSE(r.intersectsRect({40, 20, 5, 5}));  // touching edges only
    EXPECT_FALSE(r.intersectsRect({0, 0, 5, 5}));
    EXPECT_FLOAT_EQ(distance({0, 0}, {3, 4}), 5.0f);
}

TEST(Geometry, TransformConcatAndInverse) {
    AffineTransform move{1, 0, 0, 1, 10, 5};
    AffineTransform scale{2, 0, 0, 3, 0, 0};
    const auto t = scale.concat(move);  // scale, then move
    // (1,1) scales to (2,3) and then moves to (12,8). The other order would give (22,18).
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 8}));
    const Point back = t.inverse().apply(Point{12, 8});
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 1, 1e-6);
    const AffineTransform quarter{0, 1, -1, 0, 0, 0};
    const Rect box = quarter.apply(Rect{0, 0, 4, 2});
    // The quarter turn sends (x,y) to (-y,x), so x spans -2 to 0 and y spans 0 to 4; the result is
    // the upright box around the turned corners.
    EXPECT_EQ(box, (Rect{-2, 0, 2, 4}));
    // With a zero determinant there is no inverse; the identity comes back instead of a division
    // by zero.
    const AffineTransform collapsed{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(collapsed.inverse().apply(Point{3, 4}), (Point{3, 4}));
}

TEST(Log, LinesReachTheEventStream) {
    EventRecorder rec;
    setLogQuiet(true);
    log("tapped %d", 3);
    logWarning("missing %s", "a.png");
    // Long enough to show that a formatted line is not cut at a small fixed buffer.
    std::string longLine(3000, 'x');
    log("%s", longLine.c_str());
    setLogQuiet(false);
    const std::vector<std::string> want{"tapped 3", longLine};
    EXPECT_EQ(rec.subjects(EventKind::DebugLog), want);
    EXPECT_EQ(rec.subjects(EventKind::Warning), std::vector<std::string>{"missing a.png"});
}

TEST(Notification, PostsToLiveObserversOnly) {
    auto& nc = NotificationCenter::instance();
    nc.clear();
    int deaths = 0, calls = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    Ref* seen = nullptr;
    nc.addObserver(a, "event_come_to_foreground", [&](Ref* obj) {
        ++calls;
        seen = obj;
    });
    nc.addObserver(b, "event_come_to_foreground", [&](Ref*) { ++calls; });
    // Adds 100 so that a stray call would stand out from the ordinary count of 1.
    nc.addObserver(b, "other", [&](Ref*) { calls += 100; });
    b->release();  // b dies: never called again
    nc.post("event_come_to_foreground");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, nullptr);
    nc.removeObserver(a, "event_come_to_foreground");
    nc.post("event_come_to_foreground");
    EXPECT_EQ(calls, 1);
    // "other" was not posted, so a dead observer must drop out of the count even without a post.
    EXPECT_EQ(nc.observerCount("other"), 0u);
    a->release();
    // The callbacks capture locals by reference, so none may stay registered once the test
    // returns.
    nc.clear();
}

TEST(Random, SameSeedSameDrawsAndEvenlySpread) {
    Random a(7), b(7), c(8);
    bool differs = false;
    int bins[5] = {};
    for (int i = 0; i < 5000; ++i) {
        const std::uint32_t x = a.next31();
        ASSERT_EQ(x, b.next31());
        ASSERT_LT(x, 1u << 31);
        differs = differs || x != c.next31();
        const double u = x / 2147483648.0;
        // Takes the whole percent modulo five: 0.37 gives 37 and lands in bin 2. With 5000 draws a
        // bin expects 1000, and the fixed seed makes the result repeatable.
        ++bins[static_cast<int>(u * 100) % 5];
    }
    EXPECT_TRUE(differs);
    // Each of the five praise pictures about a fifth of the time.
    for (int n : bins)
        EXPECT_NEAR(n, 1000, 120);
    Random d(3);
    const double u = d.uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}
