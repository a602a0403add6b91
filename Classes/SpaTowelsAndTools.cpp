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
    tools[a.tool].take();  // as the hand shower: no late glide hides it in the hand
    tools[a.tool].grip();
    closeEyes();
}

void SampleMasking::dryWith(Point finger, CheckArg a) {
    if (!tools[a.tool].held()) return;
    Node* towel = tools[a.tool].node();
    towel->setPosition(finger);
    if (!towel->boundingBox().intersectsRect(waterDrop->boundingBox())) return;
    eng::log("collision");
    // Down to exactly 0, whatever the steam's fade left.
    if (waterDrop->opacity() > 0)
        waterDrop->setOpacity(static_cast<std::uint8_t>(std::max(0, waterDrop->opacity() - 5)));
}

void SampleMasking::towelReleased(Point, CheckArg) {
    returnTowel(SpaTool::Towel, tools[SpaTool::Towel].home());
}

void SampleMasking::towel2Released(Point, CheckArg) {
    // Raised with the table, and a little right of the table towel it stands in for.
    const lunetta::Place tray = lunetta::findRow(rows, "tool", 18)->at;
    returnTowel(SpaTool::Towel2, {inWindow({tray.x + 0.02, tray.y}).x,
                                  tools[SpaTool::Towel2].home().y + kToolRaise});
}

void SampleMasking::returnTowel(SpaTool towel, Point home) {
    // Out of the tray, in the hand or gliding back: a second glide takes over.
    if (tools[towel].onTable()) return;
    tools[towel].place();
    tools[towel].node()->runAction(Sequence::create(
        {MoveTo::create(0.5, home), CallFunc::create(this, &SampleMasking::showTableTowel)}));
    resumeBlinking();
}

void SampleMasking::showTableTowel() {
    // Its twin shows only if the step still lays it: the arrows may have
    // moved on during the glide.
    for (SpaTool towel : {SpaTool::Towel, SpaTool::Towel2}) {
        if (tools[towel].onTable()) continue;
        tools[towel].backOnTable();
        tableTool(towel)->setVisible(stepLays(towel));
    }
}

// ---- the eye pads -----------------------------------------------------------------

void SampleMasking::pickEyePad(Point finger, CheckArg a) {
    lunetta::Tool& pad = pieces[a.piece];
    if (!(this->*a.flag) || !lunetta::tapped(pad.node(), finger, kClick)) return;
    pad.grip();
    pad.node()->setScale(1);
}

void SampleMasking::eyePadsMoved(Point finger, CheckArg) {
    struct Pad {
        SpaPiece piece;
        Sprite* pad;
        Sprite* other;
        bool* free;
        lunetta::Place test, on;
        Sprite* darkCircle;
    };
    const Pad pads[] = {
        {SpaPiece::EyePadA, eyePadA, eyePadB, &eyePadAFree, kPadTestA, kPadTestA, darkCircleA},
        {SpaPiece::EyePadB, eyePadB, eyePadA, &eyePadBFree, kPadTestB, kPadOnB, darkCircleB},
    };
    for (const Pad& p : pads) {
        // A pad hidden by a step change while held stays out of play.
        if (!pieces[p.piece].held() || !*p.free || !laid(p.piece)) continue;
        p.pad->setPosition(finger);
        const Point eye = inWindow(p.test);
        if (!p.pad->boundingBox().containsPoint(eye) || p.other->boundingBox().containsPoint(eye))
            continue;
        pieces[p.piece].drop();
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
    for (const auto& [piece, table] :
         {std::pair{SpaPiece::EyePadA, kEyePadA}, std::pair{SpaPiece::EyePadB, kEyePadB}}) {
        lunetta::Tool& pad = pieces[piece];
        if (!laid(piece)) continue;
        // One that did not reach its eye goes back to the table.
        if (pad.held()) {
            pad.node()->setPosition(inWindow(table));
            pad.node()->setScale(0.7f);
        }
        pad.drop();
    }
}

// ---- the pimple remover, the tweezers, the steamer ---------------------------------

void SampleMasking::steamerTouched(Point finger, CheckArg) {
    if (!lunetta::tapped(tableTool(SpaTool::Steamer), finger, kClick)) return;
    tools[SpaTool::Steamer].take();  // taken while it glides back: the finger has it
    tools[SpaTool::Steamer].grip();
    steam->reset();
    closeEyes();
    waterDrop->runAction(FadeIn::create(5));
}

void SampleMasking::takeTool(Point, CheckArg a) {
    tools[a.tool].take();  // taken while it glides back: the finger has it
    tools[a.tool].grip();
}

// Held and on the table's step: one a step change hid while a finger held
// it does nothing until its step is back.
bool SampleMasking::heldOnItsStep(SpaTool index) const {
    return tools[index].held() && stepLays(index);
}

void SampleMasking::pimpleRemoverMoved(Point finger, CheckArg) {
    if (!heldOnItsStep(SpaTool::PimpleRemover)) return;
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
    if (!heldOnItsStep(SpaTool::Tweezers)) return;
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
    if (heldOnItsStep(SpaTool::Steamer))
        tableTool(SpaTool::Steamer)->setPosition(finger);  // the steam goes with it
}

void SampleMasking::pimpleRemoverReleased(Point, CheckArg) {
    if (!stepLays(SpaTool::PimpleRemover)) return;
    lunetta::Tool& remover = tools[SpaTool::PimpleRemover];
    remover.glide(remover.home() + Point{0, kToolRaise}, 1);
}

void SampleMasking::tweezersReleased(Point, CheckArg) {
    if (!stepLays(SpaTool::Tweezers)) return;
    tableTool(SpaTool::Tweezers)->stopAllActions();  // the pluck ends on the frame it shows
    tools[SpaTool::Tweezers].glide(tools[SpaTool::Tweezers].home() + Point{0, kToolRaise}, 1);
}

// Every touch up of step 7 sends the steamer to its rest, 50 below where
// the table first put it, and leaves the eyes open without blinking.
void SampleMasking::steamerReleased(Point, CheckArg) {
    if (!stepLays(SpaTool::Steamer)) return;
    steam->stop();
    tools[SpaTool::Steamer].glide(tools[SpaTool::Steamer].home(), 0.5f);
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
}

void SampleMasking::wince() {
    ouchMouth->setVisible(true);
    lips->setVisible(false);
    closeEyes();
    runAction(lunetta::after(0.5, CallFunc::create(this, &SampleMasking::setLips)));
}
