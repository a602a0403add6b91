#pragma once
// A scene is the root of what is on screen; a layer is the node a screen
// derives from. Both cover the window (design size), are placed by their
// lower-left corner and scale and rotate about their anchor point, which
// leaves their position where it is: moving the anchor of a scaled layer
// zooms about that point.
//
// Transitions are scenes that wrap the next scene for Director::replaceScene:
//   director.replaceScene(TransitionFade::create(0, Title::scene()));
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A layer receives input while it is running (Touch.h for the rules).
class Layer : public Node, public TouchHandler, public BackKeyHandler {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // All-at-once touches, priority 0.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    // One-by-one touches; a layer may have both registrations.
    void registerOneByOne(int priority, bool swallows);
    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

private:
    void subscribe();
    void unsubscribe();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool oneByOne_ = false;
    bool swallows_ = false;
    int oneByOnePriority_ = 0;
};

// Hands over from the running scene to `next` over `seconds`. With 0 seconds
// the next scene runs from the next tick and the old one is released.
class TransitionScene : public Scene {
public:
    enum class Kind { Fade, CrossFade };
    ~TransitionScene() override;
    using Scene::init;  // an overload beside the inherited one, not a replacement
    bool init(double seconds, Scene* next, Kind kind);

    Kind kind() const { return kind_; }
    double seconds() const { return unitsToSeconds(duration_); }
    bool isImmediate() const { return duration_ == 0; }
    Scene* next() const { return next_; }
    Scene* previous() const { return previous_; }
    // 0 at the start, 1 when done.
    double progress() const;
    // A description for the event stream: "fade 0", "crossfade 0.5".
    std::string description() const;

private:
    friend class Director;
    void begin(Scene* previous);
    void advance(TimeUnits dt);
    bool finished() const;
    Scene* takeNext();
    void dropPrevious();

    Kind kind_ = Kind::Fade;
    TimeUnits duration_ = 0;
    TimeUnits elapsed_ = 0;
    Scene* next_ = nullptr;
    Scene* previous_ = nullptr;
};

class TransitionFade {
public:
    static TransitionScene* create(double seconds, Scene* next);
};

class TransitionCrossFade {
public:
    static TransitionScene* create(double seconds, Scene* next);
};

}  // namespace eng
