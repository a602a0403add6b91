/*
 * Plays a list of sprite frames on a sprite. The Animation holds the frames and their common
 * delay; an Animate turns its progress from 0 to 1 into a frame index and sets the frame when that
 * index changes.
 */
#include "eng/Animation.h"

#include <cmath>

#include "eng/Create.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"

namespace eng {

Animation* Animation::create() {
    return createObject<Animation>();
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_)
        f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // One reference per entry, so a frame added twice is also released twice.
    frame->retain();
    frames_.push_back(frame);
}

Animate* Animate::create(Animation* animation) {
    return createObject<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    animation_->retain();
    const auto n = static_cast<TimeUnits>(animation->frames().size());
    const TimeUnits d = animation->delayUnits();
    // Testing by division avoids overflow in n * d, and n > 0 guards the division. The duration is
    // fixed here: 4 frames of 10 units give 40, whatever is added later.
    setDurationUnits(n > 0 && d > kForever / n ? kForever : n * d);
    return true;
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index equals -1, so a restarted action sets its first frame again.
    shown_ = -1;
}

void Animate::update(double t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames();
    if (!sprite || frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    int index = n - 1;
    if (t < 1.0) {
        // Back to exact units: t came from elapsed / duration, both whole units.
        const TimeUnits elapsed = std::llround(t * static_cast<double>(durationUnits()));
        const TimeUnits d = animation_->delayUnits();
        index = 0;
        // With 3 frames of 10 units and t = 0.5, elapsed is 15: past 10 but short of 20, so index
        // 1.
        while (index + 1 < n && reachedTime(elapsed, d * (index + 1)))
            ++index;
    }
    if (index == shown_) return;
    shown_ = index;
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
}

}  // namespace eng
