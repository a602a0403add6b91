// The spa's towels, eye pads, blemish tools and steamer: each taken from
// the table, worked over the face, and back on the table when let go.
#include "SampleMasking.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Motion.h"
#include "SpaCommon.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace spa_places;
using namespace spa_common;

void SampleMasking::takeTowel(Point, CheckArg a) {
    Sprite* tool = tableTool(a.tool);
    Sprite* towel = this->*a.node;
    towel->stopAllActions();  // as the hand shower: no late glide hides it in the hand
    tool->setVisible(false);
    towel->setTag(kHeld);
    towel->setVisible(true);
    closeEyes();
}

void SampleMasking::dryWith(Point finger, CheckArg a) {
    Sprite* towel = this->*a.node;
    if (!held(towel)) return;
    towel->setPosition(finger);
    if (!towel->boundingBox().intersectsRect(waterDrop->boundingBox())) return;
    eng::log("collision");
    // Down to exactly 0, whatever the steam's fade left.
    if (waterDrop->opacity() > 0)
        waterDrop->setOpacity(static_cast<std::uint8_t>(std::max(0, waterDrop->opacity() - 5)));
}

void SampleMasking::towelReleased(Point, CheckArg) {
    returnTowel(dragTowel, {140, dragTowel->contentSize().height * 0.5f - 30});
}

void SampleMasking::towel2Released(Point, CheckArg) {
    returnTowel(dragTowel2, {static_cast<float>(0.762292 * w),
                             dragTowel2->contentSize().height * 0.5f - 30 + 50});
}

void SampleMasking::returnTowel(Sprite* towel, Point home) {
    if (!towel->isVisible()) return;
    towel->setTag(0);
    towel->runAction(Sequence::create(
        {MoveTo::create(0.5, home), CallFunc::create(this, &SampleMasking::showTableTowel)}));
    resumeBlinking();
}

void SampleMasking::showTableTowel() {
    // Its twin shows only if the step still lays it: the arrows may have
    // moved on during the glide.
    if (dragTowel->isVisible()) {
        tableTool(SpaTool::Towel)->setVisible(stepLays(SpaTool::Towel));
        dragTowel->setVisible(false);
    }
    if (dragTowel2->isVisible()) {
        tableTool(SpaTool::Towel2)->setVisible(stepLays(SpaTool::Towel2));
        dragTowel2->setVisible(false);
    }
}

// ---- the eye pads -----------------------------------------------------------------

void SampleMasking::pickEyePad(Point finger, CheckArg a) {
    Sprite* pad = this->*a.node;
    if (!(this->*a.flag) || !lunetta::tapped(pad, finger, kClick)) return;
    pad->setTag(kHeld);
    pad->setScale(1);
}

void SampleMasking::eyePadsMoved(Point finger, CheckArg) {
    struct Pad {
        Sprite* pad;
        Sprite* other;
        bool* free;
        lunetta::Place test, on;
        Sprite* darkCircle;
    };
    const Pad pads[] = {
        {eyePadA, eyePadB, &eyePadAFree, kPadTestA, kPadTestA, darkCircleA},
        {eyePadB, eyePadA, &eyePadBFree, kPadTestB, kPadOnB, darkCircleB},
    };
    for (const Pad& p : pads) {
        // A pad hidden by a step change while held stays out of play.
        if (!held(p.pad) || !*p.free || !p.pad->isVisible()) continue;
        p.pad->setPosition(finger);
        const Point eye = inWindow(p.test);
        if (!p.pad->boundingBox().containsPoint(eye) || p.other->boundingBox().containsPoint(eye))
            continue;
        p.pad->setTag(0);
        p.pad->runAction(MoveTo::create(0.5, inWindow(p.on)));
        *p.free = false;
        p.darkCircle->setVisible(false);
        p.pad->setZOrder(2);
        if (eyePadAFree || eyePadBFree) continue;
        // Both on: they fade, and are back on the table for another go.
        for (Sprite* pad : {eyePadA, eyePadB})
            pad->runAction(lunetta::after(0.2, FadeOut::create(1)));
        runAction(lunetta::after(1.5, CallFunc::create(this, &SampleMasking::setEyeDirts)));
    }
}

void SampleMasking::eyePadsReleased(Point, CheckArg) {
    for (const auto& [pad, table] : {std::pair{eyePadA, kEyePadA}, std::pair{eyePadB, kEyePadB}}) {
        if (!pad->isVisible()) continue;
        // One that did not reach its eye goes back to the table.
        if (held(pad)) {
            pad->setPosition(inWindow(table));
            pad->setScale(0.7f);
        }
        pad->setTag(0);
    }
}

// ---- the pimple remover, the tweezers, the steamer ---------------------------------

void SampleMasking::steamerTouched(Point finger, CheckArg) {
    if (!lunetta::tapped(tableTool(SpaTool::Steamer), finger, kClick)) return;
    tableTool(SpaTool::Steamer)->stopAllActions();  // taken while it glides back: the finger has it
    tableTool(SpaTool::Steamer)->setTag(kHeld);
    steam->reset();
    closeEyes();
    waterDrop->runAction(FadeIn::create(5));
}

void SampleMasking::takeTool(Point, CheckArg a) {
    tableTool(a.tool)->stopAllActions();  // taken while it glides back: the finger has it
    tableTool(a.tool)->setTag(kHeld);
}

// Held and on the table's step: one a step change hid while a finger held
// it does nothing until its step is back.
bool SampleMasking::inHand(SpaTool index) const {
    return held(tableTool(index)) && tableTool(index)->isVisible();
}

void SampleMasking::pimpleRemoverMoved(Point finger, CheckArg) {
    if (!inHand(SpaTool::PimpleRemover)) return;
    Sprite* remover = tableTool(SpaTool::PimpleRemover);
    remover->setPosition(finger);
    const Rect tip = removerTip->boundingBox();
    for (std::size_t i = pimples.size(); i-- > 0;) {
        Sprite* pimple = pimples[i];
        const Point at = pimple->parent()->convertToWorldSpace(pimple->position());
        if (!pimple->isVisible() || !tip.containsPoint(remover->convertToNodeSpace(at))) continue;
        Audio::instance().playEffect("sounds/ouch.mp3");
        smallStars->setPosition(pimple->position());
        smallStars->reset();
        pimples.erase(pimples.begin() + static_cast<std::ptrdiff_t>(i));
        pimple->removeFromParent(true);
        wince();
    }
}

void SampleMasking::tweezersMoved(Point finger, CheckArg) {
    if (!inHand(SpaTool::Tweezers)) return;
    Sprite* tweezers = tableTool(SpaTool::Tweezers);
    tweezers->setPosition(finger);
    const Rect tip = tweezersTip->boundingBox();
    for (Sprite* hair : pluckHairs) {
        // A hair that has fallen and faded is gone: nothing is there to pluck.
        if (!hair->isVisible() || hair->opacity() == 0) continue;
        const Point at = hair->parent()->convertToWorldSpace(hair->position());
        if (!tip.containsPoint(tweezers->convertToNodeSpace(at))) continue;
        Audio::instance().playEffect("sounds/tweezer.wav");
        // Plucked again on its way down, it falls anew from where it is.
        hair->stopAllActions();
        hair->runAction(Sequence::create(
            {MoveTo::create(3, {hair->position().x, kPluckedHairEndY}), FadeOut::create(0.1)}));
        tweezers->runAction(Animation("pluker%d.png", 2, 0.5f));
        wince();
    }
}

void SampleMasking::steamerMoved(Point finger, CheckArg) {
    if (inHand(SpaTool::Steamer))
        tableTool(SpaTool::Steamer)->setPosition(finger);  // the steam goes with it
}

void SampleMasking::pimpleRemoverReleased(Point, CheckArg) {
    Sprite* remover = tableTool(SpaTool::PimpleRemover);
    if (!remover->isVisible()) return;
    remover->setTag(0);
    remover->runAction(MoveTo::create(
        1, {static_cast<float>(0.5 * w + 40), remover->contentSize().height * 0.5f + 50}));
}

void SampleMasking::tweezersReleased(Point, CheckArg) {
    Sprite* tweezers = tableTool(SpaTool::Tweezers);
    if (!tweezers->isVisible()) return;
    tweezers->stopAllActions();  // the pluck ends on the frame it shows
    tweezers->setTag(0);
    const Size own = tweezers->contentSize();
    tweezers->runAction(MoveTo::create(1, {w - own.width * 0.5f - 50, own.height * 0.5f + 50}));
}

// Every touch up of step 7 sends the steamer to its rest, 50 below where
// the table first put it, and leaves the eyes open without blinking.
void SampleMasking::steamerReleased(Point, CheckArg) {
    Sprite* steamer = tableTool(SpaTool::Steamer);
    if (!steamer->isVisible()) return;
    steamer->setTag(0);
    steam->stop();
    steamer->runAction(MoveTo::create(
        0.5, {static_cast<float>(0.202292 * w + 50), steamer->contentSize().height * 0.5f + 10}));
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
}

void SampleMasking::wince() {
    ouchMouth->setVisible(true);
    lips->setVisible(false);
    closeEyes();
    runAction(lunetta::after(0.5, CallFunc::create(this, &SampleMasking::setLips)));
}
