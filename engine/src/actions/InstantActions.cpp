/*
 * Actions that finish within a single step: step() runs execute() once, where CallFunc calls a
 * function and FlipX sets a flip flag on the target.
 */
#include "eng/InstantActions.h"

#include "eng/Create.h"
#include "eng/Node.h"

namespace eng {

TimeUnits ActionInstant::step(TimeUnits dt) {
    if (done_) return dt;
    if (!target_) return 0;
    // Set before execute(), so a callback that steps this action again does not run it twice.
    done_ = true;
    execute();
    return dt;
}

CallFunc* CallFunc::make(Ref* watched, std::function<void(Node*)> fn) {
    return createObject<CallFunc>(watched, std::move(fn));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    // Checked here because the wrapping lambda is never empty, so init() could not notice an empty
    // fn.
    if (!fn) return nullptr;
    return make(nullptr, [f = std::move(fn)](Node*) { f(); });
}

bool CallFunc::init(Ref* watched, std::function<void(Node*)> fn) {
    if (!fn) return false;
    if (watched) {
        watched_ = WeakRef<Ref>(watched);
        watching_ = true;
    }
    fn_ = std::move(fn);
    return true;
}

void CallFunc::execute() {
    // watching_ tells "nothing to watch" from "watched object gone"; only the latter skips the
    // call.
    if (watching_ && !watched_.get()) return;
    fn_(target_);
}

FlipX* FlipX::create(bool flipped) {
    return createObject<FlipX>(flipped);
}

void FlipX::execute() {
    if (auto* f = dynamic_cast<FlipTarget*>(target_)) f->setFlippedX(flipped_);
}

}  // namespace eng
