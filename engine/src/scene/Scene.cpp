/*
 * Provides the window-sized roots of a scene tree, the layers that receive input, and the timed
 * change from one scene to another. A layer keeps its input wishes as flags and registers them
 * with the touch dispatcher while it is running. A transition holds the next scene from init() and
 * the previous one from begin(), counts time in advance(), and gives the next scene away through
 * takeNext().
 */
#include "eng/Scene.h"

#include <cstdio>

#include "eng/Action.h"
#include "eng/Create.h"
#include "eng/Director.h"

namespace eng {

namespace {
void coverWindow(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint({0.5f, 0.5f});
    n->setContentSize(Director::instance().winSize());
}
}  // namespace

Scene* Scene::create() {
    return createObject<Scene>();
}

bool Scene::init() {
    coverWindow(this);
    return true;
}

Layer* Layer::create() {
    return createObject<Layer>();
}

bool Layer::init() {
    coverWindow(this);
    return true;
}

Layer::~Layer() {
    Director::instance().touchDispatcher().removeAll(this);
}

void Layer::subscribe() {
    auto& d = Director::instance().touchDispatcher();
    // Starting from a clean slate lets the setters call this repeatedly without double
    // registration, and drops whatever has just been switched off.
    d.removeAll(this);
    if (touchEnabled_) d.addAllAtOnce(this, this, 0);
    if (oneByOne_) d.addOneByOne(this, this, oneByOnePriority_, swallows_);
    if (keypadEnabled_) d.addBackKey(this, this);
}

void Layer::unsubscribe() {
    Director::instance().touchDispatcher().removeAll(this);
}

void Layer::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    // Before the layer runs, just the flag is stored; onEnter() registers it later.
    if (isRunning()) subscribe();
}

void Layer::registerOneByOne(int priority, bool swallows) {
    oneByOne_ = true;
    oneByOnePriority_ = priority;
    swallows_ = swallows;
    if (isRunning()) subscribe();
}

void Layer::setKeypadEnabled(bool on) {
    keypadEnabled_ = on;
    if (isRunning()) subscribe();
}

void Layer::onEnter() {
    Node::onEnter();
    subscribe();
}

void Layer::onExit() {
    unsubscribe();
    Node::onExit();
}

TransitionScene::~TransitionScene() {
    if (next_) next_->release();
    dropPrevious();
}

bool TransitionScene::init(double seconds, Scene* next, Kind kind) {
    if (!next || !Scene::init()) return false;
    duration_ = secondsToUnits(seconds);
    kind_ = kind;
    next_ = next;
    next_->retain();
    return true;
}

double TransitionScene::progress() const {
    // A zero duration counts as complete, which also avoids dividing by zero.
    if (duration_ == 0) return 1;
    const double p = static_cast<double>(elapsed_) / static_cast<double>(duration_);
    return p < 1 ? p : 1;
}

std::string TransitionScene::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %g", kind_ == Kind::Fade ? "fade" : "crossfade", seconds());
    return buf;
}

void TransitionScene::begin(Scene* previous) {
    dropPrevious();
    // Takes over a reference without retaining: dropPrevious() releases it, so the caller must
    // hand one over.
    previous_ = previous;
}

void TransitionScene::advance(TimeUnits dt) {
    elapsed_ = addTime(elapsed_, dt);
}

bool TransitionScene::finished() const {
    return reachedTime(elapsed_, duration_);
}

Scene* TransitionScene::takeNext() {
    // The reference passes to the caller, and the destructor then finds null and releases nothing.
    return std::exchange(next_, nullptr);
}

void TransitionScene::dropPrevious() {
    if (!previous_) return;
    // The member is cleared first, so a call that comes back here during cleanup() finds nothing
    // to release twice.
    Scene* p = std::exchange(previous_, nullptr);
    p->cleanup();
    p->release();
}

TransitionScene* TransitionFade::create(double seconds, Scene* next) {
    // The object is a plain TransitionScene; its kind alone marks it as a fade.
    return createObject<TransitionScene>(seconds, next, TransitionScene::Kind::Fade);
}

TransitionScene* TransitionCrossFade::create(double seconds, Scene* next) {
    return createObject<TransitionScene>(seconds, next, TransitionScene::Kind::CrossFade);
}

}  // namespace eng
