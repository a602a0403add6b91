#pragma once
// Actions that take no time: they complete on the tick they are reached.
//
//   CallFunc::create(this, &StoneScene::popuparmfun)    // a member of the screen
//   CallFunc::create(this, &Scene::onDone)              // void onDone(Node* sender)
//   CallFunc::create(this, &StoneScene::restWings, 2)   // void restWings(int fly)
//   FlipX::create(true)
//
// A call-back's target is watched, not retained: if the target has died, the
// call-back does nothing.
#include <functional>
#include <type_traits>

#include "eng/Action.h"

namespace eng {

class ActionInstant : public Action {
public:
    TimeUnits step(TimeUnits dt) override;

protected:
    // Does the action's one thing.
    virtual void execute() = 0;
};

class CallFunc : public ActionInstant {
public:
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)()) {
        return make(target, [target, fn](Node*) { (target->*fn)(); });
    }
    // The member receives the node that runs the action.
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)(Node*)) {
        return make(target, [target, fn](Node* sender) { (target->*fn)(sender); });
    }
    // The member is called with the arguments given here, copied now: a
    // fly's index, a tool, a place.
    //   CallFunc::create(this, &StoneScene::restWings, 2)
    template <class T, class... P, class... A>
    requires(sizeof...(A) > 0 &&
             std::is_invocable_v<void (T::*)(P...), T*,
                                 A&...>) static CallFunc* create(T* target, void (T::*fn)(P...),
                                                                 A... args) {
        return make(target, [target, fn, args...](Node*) { (target->*fn)(args...); });
    }
    static CallFunc* create(std::function<void()> fn);
    bool init(Ref* watched, std::function<void(Node*)> fn);

protected:
    void execute() override;

private:
    static CallFunc* make(Ref* watched, std::function<void(Node*)> fn);
    WeakRef<Ref> watched_;
    bool watching_ = false;
    std::function<void(Node*)> fn_;
};

// Something that can be mirrored (the sprite).
class FlipTarget {
public:
    virtual ~FlipTarget() = default;
    virtual void setFlippedX(bool f) = 0;
    virtual bool isFlippedX() const = 0;
};

// Mirrors the target horizontally (or not); does nothing on a node that cannot flip.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped) {
        flipped_ = flipped;
        return true;
    }

protected:
    void execute() override;

private:
    bool flipped_ = false;
};

}  // namespace eng
