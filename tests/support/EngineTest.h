#pragma once
// A fresh, headless scene manager on the fixed clock for every test.
//
//   TEST_F(EngineTest, Fades) {
//       auto* s = runScene();
//       ...
//       tick(60);                 // exactly one second of game time
//   }
#include <gtest/gtest.h>

#include <cmath>

#include "EventRecorder.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Scene.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::Director::reset();
        nodesAtStart_ = eng::Node::liveNodes();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::setLogQuiet(false);
    }

    eng::Director& director() { return eng::Director::instance(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            director().tick();
    }
    // Whole ticks for a span of game time at 60 ticks per second.
    static int ticksFor(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

    // Runs an empty scene and returns it (owned by the scene manager).
    eng::Scene* runScene() {
        eng::Scene* s = eng::Scene::create();
        director().runWithScene(s);
        return s;
    }
    // A plain node added to the running scene.
    eng::Node* addNode(eng::Scene* scene) {
        eng::Node* n = eng::Node::create();
        scene->addChild(n);
        return n;
    }
    // A synthetic touch at a point in design units, handed over like the host does.
    void touch(eng::TouchPhase phase, eng::Point design, int id = 0) {
        const eng::Point v = director().convertToView(design);
        const eng::TouchPoint p{id, v.x, v.y};
        director().handleTouches(phase, &p, 1);
    }
    // Down and up at one point, a tick each.
    void tap(eng::Point design, int id = 0) {
        touch(eng::TouchPhase::Began, design, id);
        tick();
        touch(eng::TouchPhase::Ended, design, id);
        tick();
    }
    void pressBack() {
        director().handleBackKey();
        tick();
    }

    long nodesCreatedSinceStart() const { return eng::Node::liveNodes() - nodesAtStart_; }

    EventRecorder events;

private:
    long nodesAtStart_ = 0;
};

}  // namespace testing_support
