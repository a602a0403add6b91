/*
 * Builds larger motions by nesting steps: a curve wraps one interval action, a sequence chains
 * steps, and a repeat wraps the sequence. The results do nothing until a caller runs them on a
 * node; together is the one function here that starts actions itself.
 */
#include "Motion.h"

#include "eng/Easing.h"
#include "eng/IntervalActions.h"
#include "eng/Node.h"

using namespace eng;

namespace lunetta {

ActionInterval* eased(Ease ease, ActionInterval* motion) {
    switch (ease) {
        case Ease::None:
            return motion;
        case Ease::BackIn:
            return EaseBackIn::create(motion);
        case Ease::BackOut:
            return EaseBackOut::create(motion);
        case Ease::BackInOut:
            return EaseBackInOut::create(motion);
        case Ease::BounceOut:
            return EaseBounceOut::create(motion);
        case Ease::SineInOut:
            return EaseSineInOut::create(motion);
    }
    // Reached only by a value outside the enumerators; the motion then plays without a curve.
    return motion;
}

Action* slideAfter(double wait, Point to, double seconds, Ease ease, Action* then) {
    return Sequence::create(
        {DelayTime::create(wait), eased(ease, MoveTo::create(seconds, to)), then});
}

Action* after(double wait, Action* then) {
    return Sequence::create({DelayTime::create(wait), then});
}

Action* forever(std::initializer_list<Action*> steps) {
    return RepeatForever::create(Sequence::create(steps));
}

// With the defaults one cycle lasts 0.2 + 0.2 + 2.0 = 2.4 s, and only the outward step takes the
// curve.
Action* pulse(const Pulse& p) {
    return forever({eased(p.ease, ScaleTo::create(p.out, p.scaleX, p.scaleY)),
                    ScaleTo::create(p.back, 1.0f, 1.0f), DelayTime::create(p.pause)});
}

void together(Node* node, std::initializer_list<Action*> actions) {
    for (Action* a : actions)
        node->runAction(a);
}

}  // namespace lunetta
