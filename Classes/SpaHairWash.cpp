// The spa's hair wash: the shampoo and the conditioner poured and rubbed
// in, the hand shower rinsing the foam away.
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

// A tap counts only while the bottle's tool is on the table, so a second tap during a pour does
// nothing until showShampoo has put it back.
void SampleMasking::shampooTouched(Point finger, CheckArg) {
    if (tools[SpaTool::Shampoo].onTable() &&
        lunetta::tapped(tableTool(SpaTool::Shampoo), finger, kClick))
        pour(SpaTool::Shampoo, shampooBottle, "shampooFoam", &SampleMasking::showShampoo);
}

void SampleMasking::conditionerTouched(Point finger, CheckArg) {
    if (tools[SpaTool::Conditioner].onTable() &&
        lunetta::tapped(tableTool(SpaTool::Conditioner), finger, kClick))
        pour(SpaTool::Conditioner, conditionerBottle, "conditionerFoam",
             &SampleMasking::showConditioner);
}

// One pour for both bottles: foamRow names the foam node to drop, and back is the method that
// returns the tool to the table a second later.
void SampleMasking::pour(SpaTool bottleTool, Sprite* bottle, const char* foamRow,
                         void (SampleMasking::*back)()) {
    Node* foam = nodes.node(foamRow);
    Sprite* tool = tableTool(bottleTool);
    tools[bottleTool].take();  // its bob ends for good
    tools[bottleTool].place();
    // The table bottle hides while the pouring one shows. It still runs the delayed call below,
    // which makes it visible again.
    tool->setVisible(false);
    foam->setVisible(true);
    bottle->setOpacity(255);
    // Full for 1 s, then faded over 0.1 s, so it is gone at 1.1 s, just after the table bottle
    // returns at 1 s.
    bottle->runAction(Sequence::create({DelayTime::create(1), FadeOut::create(0.1)}));
    tool->runAction(lunetta::after(1, CallFunc::create(this, back)));
    lunetta::together(foam,
                      {MoveTo::create(1, nodes.at(foamRow) + kPourDrop), ScaleTo::create(1, 0.6f)});
}

void SampleMasking::showShampoo() {
    tools[SpaTool::Shampoo].backOnTable();
    tableTool(SpaTool::Shampoo)->setVisible(true);
}

void SampleMasking::showConditioner() {
    tools[SpaTool::Conditioner].backOnTable();
    tableTool(SpaTool::Conditioner)->setVisible(true);
}

// Visibility doubles as the sign of the step: the shampoo is laid at step 0, the conditioner at
// step 1. During a pour the answer is false.
bool SampleMasking::trayShows(SpaTool tool) const {
    return tableTool(tool)->isVisible();
}

// The check's argument names the foam row and the rubbing flag, so one method can serve both
// foams. Place and scale go back to the start, ready for the next pour to drop and grow it again.
void SampleMasking::takeFoam(Point, CheckArg a) {
    Node* foam = nodes.node(a.row);
    this->*a.flag = true;
    foam->setVisible(false);
    foam->setScale(0);
    foam->setPosition(nodes.at(a.row));
    closeEyes();
}

void SampleMasking::takeHandShower(Point, CheckArg a) {
    // A glide home still running (a tap let it go twice) would hide it in the hand.
    tools[a.tool].take();
    tools[a.tool].grip();
    // With the rubbing flag down, hairRubbed adds no more foam while the shower rinses.
    this->*a.flag = false;
    showParticle();
}

void SampleMasking::hairRubbed(Point finger, CheckArg) {
    if (!shampooRubbing && !conditionerRubbing) return;
    // Set before the zones are tested, so the rubbing counts wherever the finger is.
    foamApplied = true;
    const Point p = finger;
    const char* blob =
        shampooRubbing ? "spa/other/shampoo-foam.png" : "spa/other/conditioner-foam.png";
    const std::pair<Sprite*, std::vector<Sprite*>*> zones[] = {
        {hairZoneLeft, &foamLeft}, {hairZoneTop, &foamTop}, {hairZoneRight, &foamRight}};
    for (const auto& [zone, foam] : zones) {
        // Each zone takes one blob a move until it holds kFoamPerZone. Where zones overlap, a
        // single move can feed more than one.
        if (foam->size() >= kFoamPerZone || !zone->boundingBox().containsPoint(p)) continue;
        Sprite* s = Sprite::create(blob);
        s->setPosition(p);
        addChild(s, 5);
        foam->push_back(s);
    }
    // Wherever the finger is: fully wet after 51 moves.
    if (hair->opacity() != 0)
        hair->setOpacity(static_cast<std::uint8_t>(std::max(0, hair->opacity() - 5)));
    if (wetHair->opacity() != 255)
        wetHair->setOpacity(static_cast<std::uint8_t>(std::min(255, wetHair->opacity() + 5)));
}

// Two tools share the one handShower sprite, so holding either counts.
bool SampleMasking::handShowerHeld() const {
    return tools[SpaTool::HairShower].held() || tools[SpaTool::ConditionerShower].held();
}

void SampleMasking::handShowerMoved(Point finger, CheckArg) {
    if (!handShowerHeld()) return;
    handShower->setPosition(finger);
    const Rect spray = handShower->boundingBox();
    for (std::vector<Sprite*>* foam : {&foamLeft, &foamTop, &foamRight}) {
        // Walks from the end, so an erase shifts only blobs already tested: with three blobs, i
        // runs 2, 1, 0.
        for (std::size_t i = foam->size(); i-- > 0;) {
            Sprite* blob = (*foam)[i];
            if (!spray.intersectsRect(blob->boundingBox())) continue;
            // Out of the list before it leaves its parent, so the list keeps no pointer to a
            // removed sprite.
            foam->erase(foam->begin() + static_cast<std::ptrdiff_t>(i));
            blob->removeFromParent(true);
            ouchMouth->setVisible(false);
            lips->setVisible(true);
            waterDrop->setOpacity(255);
        }
    }
    // The praise, once for each round of rubbing and rinsing.
    if (foamApplied && foamLeft.empty() && foamTop.empty() && foamRight.empty()) {
        foamApplied = false;
        Audio::instance().playEffect("sounds/nicework.mp3");
        stars->reset();
        resumeBlinking();
    }
}

void SampleMasking::handShowerReleased(Point, CheckArg) {
    // A visible hand shower is the sign that it is out; other touch ups have nothing to return.
    if (!handShower->isVisible()) return;
    // The glide below is the shower's, whichever tray it came from.
    tools[SpaTool::HairShower].drop();
    tools[SpaTool::ConditionerShower].drop();
    // Back to the table only once the bottle is back on it; poured less than
    // a second ago, the shower stays where it was dropped.
    if (trayShows(SpaTool::Shampoo)) {
        handShower->runAction(
            Sequence::create({MoveTo::create(0.5, nodes.at("handShower")),
                              CallFunc::create(this, &SampleMasking::showTableShower)}));
        eng::log("shampoo is visible");
    } else if (trayShows(SpaTool::Conditioner)) {
        handShower->runAction(
            Sequence::create({MoveTo::create(0.5, kHandShowerByConditioner),
                              CallFunc::create(this, &SampleMasking::showTableShower)}));
        eng::log("conditioner is visible");
    }
    showerGlow->stop();
    ouchMouth->setVisible(false);
}

// The trays are asked again because the step may have changed during the half-second glide.
void SampleMasking::showTableShower() {
    if (trayShows(SpaTool::Shampoo)) tools[SpaTool::HairShower].backOnTable();
    if (trayShows(SpaTool::Conditioner)) tools[SpaTool::ConditionerShower].backOnTable();
    handShower->setVisible(false);
}
