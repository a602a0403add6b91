#pragma once
// Frame animation: a list of sprite frames shown one after another.
//
// Time: each frame shows for `delay` seconds of game time, counted in exact
// units (GameTime.h): frame i appears once i * delay has been reached, so 2
// frames at 0.1 s switch on tick 6 and end on tick 12. The animate action
// lasts frames * delay, follows the action time rules (Action.h), and leaves
// the last frame showing; it does not put the first picture back. With no
// frames it lasts 0 s and changes nothing. On a node that is not a sprite it
// does nothing.
//
//   auto* anim = Animation::create();
//   anim->setDelayPerUnit(0.1f);
//   anim->addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName("bee1.png"));
//   anim->addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName("bee2.png"));
//   auto* flap = RepeatForever::create(Animate::create(anim));
//   flap->setTag(1);
//   bee->runAction(flap);
#include <vector>

#include "eng/Action.h"

namespace eng {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    bool init() { return true; }
    ~Animation() override;

    // A null frame (a name that was not found) is skipped.
    void addSpriteFrame(SpriteFrame* frame);
    void setDelayPerUnit(float seconds) { delay_ = secondsToUnits(seconds); }
    double delayPerUnit() const { return unitsToSeconds(delay_); }
    TimeUnits delayUnits() const { return delay_; }
    const std::vector<SpriteFrame*>& frames() const { return frames_; }

private:
    std::vector<SpriteFrame*> frames_;
    TimeUnits delay_ = 0;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void update(double t) override;
    Animation* animation() const { return animation_; }

private:
    Animation* animation_ = nullptr;
    int shown_ = -1;  // frame index last set, -1 before the first
};

}  // namespace eng
