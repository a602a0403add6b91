// The spa's step machine: the eight steps, a row each, and what the next
// and back arrows lay on the table.
#include "SampleMasking.h"

#include <algorithm>
#include <cstdio>

#include "MaskLayer.h"
#include "PaintLayers.h"
#include "ScreenAssets.h"
#include "SpaCommon.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace spa_places;
using namespace spa_common;

// Every step, by its number: what entering it does, from the step before
// (forward) or the one after (back), then what it lays on the table once
// every tool is hidden. Forward and back read the same row.
// clang-format off
using T = SpaTool;
const SampleMasking::Step SampleMasking::kSteps[8] = {
    // 0: the shampoo; reached forward only from the opening.
    {.enterForward = nullptr, .enterBack = &SampleMasking::backToShampoo,
     .forward = {false, 0, {}, 0}, .back = {false, 2, {T::HairShower, T::Shampoo}, 0}},
    // 1: the conditioner.
    {.enterForward = &SampleMasking::intoConditioner, .enterBack = &SampleMasking::backToConditioner,
     .forward = {false, 2, {T::Conditioner, T::ConditionerShower}, 0}, .back = {true, 2, {T::ConditionerShower, T::Conditioner}, 0}},
    // 2: the towel and the soap.
    {.enterForward = &SampleMasking::intoSoap, .enterBack = &SampleMasking::backToSoap,
     .forward = {false, 4, {T::Towel, T::SoapStand, T::Soap, T::SoapShower}, 0}, .back = {true, 4, {T::SoapShower, T::Soap, T::SoapStand, T::Towel}, 0}},
    // 3: the apricot mask.
    {.enterForward = &SampleMasking::intoApricotMask, .enterBack = &SampleMasking::backToApricotMask,
     .forward = {true, 2, {T::ApricotCream, T::CreamShower}, 2}, .back = {true, 2, {T::ApricotCream, T::CreamShower}, 2}},
    // 4: the green mask and the cucumbers.
    {.enterForward = &SampleMasking::intoCucumberMask, .enterBack = &SampleMasking::backToCucumberMask,
     .forward = {true, 3, {T::GreenCream, T::CreamShower, T::CucumberPlate}, 1}, .back = {true, 3, {T::GreenCream, T::CreamShower, T::CucumberPlate}, 1}},
    // 5: the pink mask and the strawberries.
    {.enterForward = &SampleMasking::intoStrawberryMask, .enterBack = &SampleMasking::backToStrawberryMask,
     .forward = {true, 3, {T::PinkCream, T::CreamShower, T::StrawberryPlate}, 3}, .back = {true, 3, {T::PinkCream, T::CreamShower, T::StrawberryPlate}, 3}},
    // 6: the eye pads, the pimple remover and the tweezers.
    {.enterForward = &SampleMasking::intoBlemishes, .enterBack = &SampleMasking::backToBlemishes,
     .forward = {true, 3, {T::EyePadPlate, T::PimpleRemover, T::Tweezers}, 0}, .back = {false, 3, {T::Tweezers, T::PimpleRemover, T::EyePadPlate}, 0}},
    // 7: the steamer and the towel; reached only forward.
    {.enterForward = &SampleMasking::intoSteam, .enterBack = nullptr,
     .forward = {false, 2, {T::Steamer, T::Towel2}, 0}, .back = {false, 0, {}, 0}},
};
// clang-format on

void SampleMasking::stepForward() {
    // The hand sweeps three times from the table to the face, then hides.
    std::vector<Action*> sweep{FadeIn::create(0)};
    for (int i = 0; i < 3; ++i) {
        sweep.push_back(MoveTo::create(2, kHandFace));
        sweep.push_back(MoveTo::create(0, kHandRest));
    }
    sweep.push_back(FadeOut::create(0));
    hintHand->stopAllActions();
    hintHand->runAction(Sequence::create(sweep));
    shampooRubbing = false;

    ++stepIndex;
    const Step& step = kSteps[stepIndex];
    (this->*step.enterForward)();
    hideTableTools();
    if (stepIndex == 2) clearFoam();
    layStepTools(step.forward);
    eng::log("nextCount %d ", stepIndex);
}

void SampleMasking::stepBack() {
    conditionerRubbing = false;
    --stepIndex;
    const Step& step = kSteps[stepIndex];
    (this->*step.enterBack)();
    hideTableTools();
    layStepTools(step.back);
    eng::log("nextxount %d ", stepIndex);
}

void SampleMasking::intoConditioner() {
    shampooFoam->setVisible(false);
    lips->setVisible(true);
}

void SampleMasking::intoSoap() {
    conditionerRubbing = false;
    conditionerFoam->setVisible(false);
    lips->setVisible(true);
}

void SampleMasking::intoApricotMask() {
    waterDrop->setOpacity(0);
    hair->setVisible(false);
    wetHair->setOpacity(0);
    headTowel->setVisible(true);
    lips->setVisible(true);
    ouchMouth->setVisible(false);
}

void SampleMasking::intoCucumberMask() {
    lips->setVisible(true);
    hideBrush();
    layCucumbers();
}

void SampleMasking::intoStrawberryMask() {
    lips->setVisible(true);
    hideBrush();
    cucumberA->setVisible(false);
    cucumberB->setVisible(false);
    layStrawberries();
}

void SampleMasking::intoBlemishes() {
    lips->setVisible(true);
    hideBrush();
    for (Sprite* s : {strawberryA, strawberryB, cucumberA, cucumberB})
        s->setVisible(false);
    for (Sprite* pad : {eyePadA, eyePadB}) {
        pad->setScale(0.7f);
        pad->setVisible(true);
    }
    eyePadAFree = eyePadBFree = true;
}

void SampleMasking::intoSteam() {
    finishButton->setVisible(true);
    lunetta::prepareScreen(lunetta::ScreenId::Makeup);  // all the finish button leads to
    lips->setVisible(true);
    hideBrush();
    eyePadA->setVisible(false);
    eyePadB->setVisible(false);
    setEyeDirts();
    eyePadA->setVisible(false);
    eyePadB->setVisible(false);
}

void SampleMasking::backToBlemishes() {
    setEyeDirts();
    eyePadA->setVisible(true);
    eyePadB->setVisible(true);
    lips->setVisible(true);
    steam->stop();
    waterDrop->setOpacity(0);
    // One more loop beside any that runs.
    eyesShut->runAction(blinkLoop());
}

void SampleMasking::backToStrawberryMask() {
    setEyeDirts();
    eyePadA->setVisible(false);
    eyePadB->setVisible(false);
    layStrawberries();
    lips->setVisible(true);
    hideBrush();
}

void SampleMasking::backToCucumberMask() {
    lips->setVisible(true);
    hideBrush();
    strawberryA->setVisible(false);
    strawberryB->setVisible(false);
    layCucumbers();
}

// As forward, with the cucumbers of step 4 off the table first.
void SampleMasking::backToApricotMask() {
    cucumberA->setVisible(false);
    cucumberB->setVisible(false);
    intoApricotMask();
}

void SampleMasking::backToSoap() {
    lips->setVisible(true);
    hideBrush();
    headTowel->setVisible(false);
    hair->setVisible(true);
    hair->setOpacity(255);
}

void SampleMasking::backToConditioner() {
    lips->setVisible(true);
}

void SampleMasking::backToShampoo() {
    lips->setVisible(true);
    conditionerFoam->setVisible(false);
}

bool SampleMasking::laid(SpaPiece piece) const {
    switch (piece) {
        case SpaPiece::StrawberryA:
        case SpaPiece::StrawberryB:
            return stepLays(SpaTool::StrawberryPlate);
        case SpaPiece::CucumberA:
        case SpaPiece::CucumberB:
            return stepLays(SpaTool::CucumberPlate);
        case SpaPiece::EyePadA:
        case SpaPiece::EyePadB:
            return stepLays(SpaTool::EyePadPlate);
        case SpaPiece::Count:
            break;
    }
    return false;
}

bool SampleMasking::stepLays(SpaTool tool) const {
    const Step& step = kSteps[stepIndex];
    for (const StepTurn* turn : {&step.forward, &step.back}) {
        const SpaTool* end = turn->tools + turn->count;
        if (std::find(turn->tools, end, tool) != end) return true;
    }
    return false;
}

void SampleMasking::hideTableTools() {
    for (Sprite* tool : tableTools)
        tool->setVisible(false);
}

void SampleMasking::layStepTools(const StepTurn& turn) {
    if (turn.removeMasks) removeMaskLayers();
    for (int i = 0; i < turn.count; ++i) {
        toolIndex = static_cast<int>(turn.tools[i]);
        tableTool(turn.tools[i])->setVisible(true);
        if (turn.cream == 0 || i == 0) eng::log("index  %d true", toolIndex);
    }
    if (turn.cream != 0) {
        creamColour = turn.cream;
        showBrush(tableTool(turn.tools[0])->position());
    }
}

// The step's soap and cream go; its rinses stay. Soap or cream already
// folded cannot be taken out of the fold, but what it was folded with is
// rinse, the clean face layer captured and laid over that same face: with
// the soap and cream gone it shows nothing the face layer does not. So the
// fold goes too, and the screen looks as if every layer had been kept.
void SampleMasking::removeMaskLayers() {
    const std::vector<MaskLayer*> going = maskLayers;  // each removal leaves the list
    for (auto layer = going.rbegin(); layer != going.rend(); ++layer)
        paint->remove(*layer);
    maskLayers.clear();
    paint->clearFold();
}

void SampleMasking::clearFoam() {
    for (std::vector<Sprite*>* blobs : {&foamLeft, &foamTop, &foamRight}) {
        for (Sprite* blob : *blobs)
            blob->removeFromParent(true);
        blobs->clear();
    }
}

void SampleMasking::hideBrush() {
    if (brush) brush->setVisible(false);
}

void SampleMasking::layCucumbers() {
    laySlices(cucumberA, cucumberB, kCucumberB);
    cucumberAFree = cucumberBFree = true;
}

void SampleMasking::layStrawberries() {
    laySlices(strawberryA, strawberryB, kStrawberryB);
    strawberryAFree = strawberryBFree = true;
}

void SampleMasking::laySlices(Sprite* a, Sprite* b, lunetta::Place bAt) {
    a->setPosition(inWindow(kSliceA));
    b->setPosition(inWindow(bAt));
    for (Sprite* s : {a, b}) {
        s->setScale(0.7f);
        s->setVisible(true);
    }
}

void SampleMasking::showBrush(Point point) {
    if (creamColour < 1 || creamColour > 3) return;
    if (brush) brush->removeFromParent(true);
    char image[32];
    std::snprintf(image, sizeof image, "spa/other/%d.png", creamColour);
    brush = Sprite::create(image);
    brush->setPosition(point);
    brush->setAnchorPoint({0.6f, 0.2f});
    brush->setFlippedY(true);
    addChild(brush, 6);
    brushTool = lunetta::Tool(brush, {.heldTag = kHeld});
    brushTool.grip();  // made held: it follows the finger that chose the pot
}

void SampleMasking::setLips() {
    ouchMouth->setVisible(false);
    lips->setVisible(true);
    resumeBlinking();
}

void SampleMasking::setEyeDirts() {
    eyePadA->setPosition(inWindow(kEyePadA));
    eyePadB->setPosition(inWindow(kEyePadB));
    for (Sprite* pad : {eyePadA, eyePadB}) {
        pad->setOpacity(255);
        pad->setZOrder(5);
        pad->setScale(0.7f);
    }
    eyePadAFree = eyePadBFree = true;
}
