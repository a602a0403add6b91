// The spa's face painting: the soap and the three creams stamped on with
// the brush, the rinse shower washing them off, the slices on the eyes.
#include "SampleMasking.h"

#include <tuple>

#include "MaskLayer.h"
#include "PaintLayers.h"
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

// Runs only once a brush exists, so the null test has to come first. Each grip opens a fresh cream
// layer before brushPainting is set, and rinseOrBrushMoved then paints into whichever layer
// paintLayer points at.
void SampleMasking::brushTouched(Point finger, CheckArg) {
    if (!brush || !lunetta::tapped(brush, finger, kClick)) return;
    closeEyes();
    brushTool.grip();
    setMaskingParamsForCream();
    brushPainting = true;
}

// This handles a shower that is already out of its table place, so the tools are left alone and
// only the rinse starts again.
void SampleMasking::rinseShowerTouched(Point finger, CheckArg) {
    if (!lunetta::tapped(rinseShower, finger, kClick)) return;
    // Grabbed again while it glides back: a new rinse, the water not restarted.
    rinsing = true;
    rinseShower->setZOrder(100);
    // Stopping the glide also cancels the callback queued behind it. Otherwise showTableShower3
    // would run in the middle of the new rinse and could put the shower back on the table under
    // the finger.
    rinseShower->stopAllActions();
    // The height is fixed at 305 on touch-down and only x comes from the finger. The first move
    // puts the shower on the finger itself.
    rinseShower->setPosition(finger.x, 305);
    setMaskingParamsForShower();
    rinseGlow->reset();
}

// The soap step and the cream steps each have their own table shower, but both hand over to the
// same rinseShower node through takeRinseShower.
void SampleMasking::soapShowerTouched(Point finger, CheckArg) {
    if (lunetta::tapped(tableTool(SpaTool::SoapShower), finger, kClick))
        takeRinseShower(SpaTool::SoapShower, finger);
}

void SampleMasking::creamShowerTouched(Point finger, CheckArg) {
    if (!lunetta::tapped(tableTool(SpaTool::CreamShower), finger, kClick)) return;
    lips->setVisible(true);
    rinseShower->setZOrder(100);
    // The brush goes back to its pot before the shower is taken, so it does not stay where it last
    // painted.
    brushToPot();
    takeRinseShower(SpaTool::CreamShower, finger);
}

// Its tag stays 1 throughout: `rinsing` says whether it follows the finger.
void SampleMasking::takeRinseShower(SpaTool tray, Point finger) {
    tools[tray].take();
    tools[tray].grip();
    rinsing = true;
    rinseShower->setPosition(finger.x, 305);
    // Opens a new rinse layer for this grip, which later moves find through rinseLayer.
    setMaskingParamsForShower();
    rinseGlow->reset();
}

void SampleMasking::soapTouched(Point finger, CheckArg) {
    if (!lunetta::tapped(tableTool(SpaTool::Soap), finger, kClick)) return;
    tools[SpaTool::Soap].take();
    tools[SpaTool::Soap].grip();
    closeEyes();
    setMaskingParamsForSoap();
}

// The number is only stored here. The matching picture is chosen later, when the brush is touched
// and setMaskingParamsForCream reads creamColour.
void SampleMasking::pickCream(Point finger, CheckArg a) {
    creamColour = a.n;
    showBrush(finger);
}

// The two flags exclude each other: with both rinsing and brushPainting set, neither branch runs
// and the move does nothing.
void SampleMasking::rinseOrBrushMoved(Point finger, CheckArg) {
    const Point p = finger;
    if (rinsing && !brushPainting) {
        rinseShower->setPosition(p);
        if (rinseLayer) {
            // The nozzle's position is relative to the shower, so it is converted to world space
            // for the stamp. The shower must be moved first, or the stamp would trail one move
            // behind.
            rinseLayer->maskSprite()->setPosition(
                rinseShower->convertToWorldSpace(showerNozzle->position()));
            rinseLayer->reDrawMask();
        }
        // The water washes a slice off the eye, back to its plate.
        const std::tuple<SpaPiece, lunetta::Place, bool*> slices[] = {
            {SpaPiece::StrawberryA, kSliceA, &strawberryAFree},
            {SpaPiece::StrawberryB, kWashedB, &strawberryBFree},
            {SpaPiece::CucumberB, kWashedB, &cucumberBFree},
            {SpaPiece::CucumberA, kSliceA, &cucumberAFree}};
        for (const auto& [piece, plate, free] : slices) {
            Node* slice = pieces[piece].node();
            // The test uses the shower's whole bounding box, not the nozzle, so any overlap with a
            // slice is enough. Pieces that are not laid are skipped.
            if (!laid(piece) || !rinseShower->boundingBox().intersectsRect(slice->boundingBox()))
                continue;
            resumeBlinking();
            slice->setPosition(inWindow(plate));
            // 0.7 is the size a slice has on its plate; pickSlice sets it back to 1.
            slice->setScale(0.7f);
            *free = true;
        }
    } else if (brushPainting && !rinsing && brushTool.held()) {
        brush->setPosition(p);
        if (paintLayer) {
            // The stamp is offset from the finger by kBrushStamp, while the brush picture sits on
            // the finger itself.
            paintLayer->maskSprite()->setPosition(p + kBrushStamp);
            paintLayer->reDrawMask();
        }
    }
}

void SampleMasking::soapMoved(Point finger, CheckArg) {
    if (!tools[SpaTool::Soap].held()) return;
    const Point p = finger;
    // The soap is drawn 20 above the finger, but its stamp is placed from the finger with its own
    // offset, so changing one does not shift the other.
    dragSoap->setPosition(p.x, p.y + 20);
    if (paintLayer) {
        paintLayer->maskSprite()->setPosition(p + kSoapStamp);
        paintLayer->reDrawMask();
    }
}

void SampleMasking::rinsingEnds(Point, CheckArg) {
    rinsing = false;
}

void SampleMasking::brushReleased(Point, CheckArg) {
    if (!brushTool.held()) return;
    brushTool.drop();
    brushToPot();
}

// The apricot cream is tested first. The green and pink creams share the green pot's place, and in
// a step with none of them the brush stays where it is.
void SampleMasking::brushToPot() {
    if (!brush) return;
    if (stepLays(SpaTool::ApricotCream))
        brush->setPosition(tableTool(SpaTool::ApricotCream)->position());
    else if (stepLays(SpaTool::GreenCream) || stepLays(SpaTool::PinkCream))
        brush->setPosition(tableTool(SpaTool::GreenCream)->position());
}

void SampleMasking::brushPaintingEnds(Point, CheckArg) {
    if (!brushPainting) return;
    // The eyes open again unless a pair of slices lies on them (or is missing).
    using P = SpaPiece;
    // A slice's flag turns false when it settles on an eye, so one settled slice is enough to make
    // its pair fail this test. With StrawberryA on the left eye, for example, the strawberry half
    // is false even though StrawberryB is still free.
    if ((cucumberAFree && cucumberBFree && laid(P::CucumberA) && laid(P::CucumberB)) ||
        (strawberryAFree && strawberryBFree && laid(P::StrawberryA) && laid(P::StrawberryB)))
        resumeBlinking();
    brushPainting = false;
}

void SampleMasking::rinseShowerReleased(Point, CheckArg) {
    if (!rinseShower->isVisible()) return;
    // Both table showers are dropped because nothing here records which of them the shower was
    // taken from.
    tools[SpaTool::SoapShower].drop();
    tools[SpaTool::CreamShower].drop();
    ouchMouth->setVisible(false);
    const auto glideTo = [this](Point to) {
        // The callback follows the half-second move in one sequence, so showTableShower3 judges
        // the step as it is when the glide ends, not when the finger lifted.
        rinseShower->runAction(Sequence::create(
            {MoveTo::create(0.5, to), CallFunc::create(this, &SampleMasking::showTableShower3)}));
    };
    if (stepLays(SpaTool::StrawberryPlate))
        glideTo(kRinseShowerByCream);
    else if (trayShows(SpaTool::Soap))
        glideTo(kRinseShowerBySoap);
    if (creamPotShown()) glideTo(kRinseShowerByCream);
    showerGlow->stop();
}

void SampleMasking::showTableShower3() {
    if (creamPotShown() || stepLays(SpaTool::StrawberryPlate)) {
        tools[SpaTool::CreamShower].backOnTable();
    } else if (trayShows(SpaTool::Soap)) {
        tools[SpaTool::SoapShower].backOnTable();
    } else if (!stepLays(SpaTool::SoapShower) && !stepLays(SpaTool::CreamShower)) {
        // The step changed during the glide to one without a shower: it ends
        // hidden, like the step's other tools.
        rinseShower->setVisible(false);
    }
    resumeBlinking();
}

// The strawberry plate is left out on purpose of this test: callers that also want that step check
// it separately.
bool SampleMasking::creamPotShown() const {
    return stepLays(SpaTool::ApricotCream) || stepLays(SpaTool::PinkCream) ||
           stepLays(SpaTool::GreenCream);
}

void SampleMasking::soapReleased(Point, CheckArg) {
    lunetta::Tool& soap = tools[SpaTool::Soap];
    if (!soap.held()) return;
    soap.place();
    soap.node()->setPosition(soap.home());
    soap.backOnTable();
    resumeBlinking();
}

// Stops the emitter that each new grip of the rinse shower restarts with reset().
void SampleMasking::rinseGlowStops(Point, CheckArg) {
    rinseGlow->stop();
}

// Every grip of the soap adds another layer to maskLayers, and paintLayer moves on to the newest,
// which is the one soapMoved draws into.
void SampleMasking::setMaskingParamsForSoap() {
    Sprite* stamp = Sprite::create("spa/cream.png");
    stamp->setPosition(0, 0);
    Sprite* soap = Sprite::create("spa/soap-mask.png");
    soap->setPosition(inWindow(kFaceMask));
    if (MaskLayer* layer = openMaskLayer(faceLayer, stamp, soap)) {
        paintLayer = layer;
        maskLayers.push_back(layer);
    }
    eng::log("pink mask");
}

void SampleMasking::setMaskingParamsForCream() {
    static constexpr const char* kCreams[] = {"spa/green-mask.png", "spa/mask.png",
                                              "spa/pink-mask.png"};
    // creamColour counts from 1 while the table counts from 0, so 2 picks kCreams[1],
    // "spa/mask.png". A number outside 1 to 3 opens nothing and leaves paintLayer as it was.
    if (creamColour < 1 || creamColour > 3) return;
    Sprite* stamp = Sprite::create("spa/dot.png");
    stamp->setPosition(0, 0);
    stamp->setScale(0.7f);
    Sprite* cream = Sprite::create(kCreams[creamColour - 1]);
    const Point at = inWindow(kFaceMask);
    cream->setPosition(at.x, at.y + 15);
    if (MaskLayer* layer = openMaskLayer(faceLayer, stamp, cream)) {
        paintLayer = layer;
        maskLayers.push_back(layer);
    }
    if (creamColour == 3) eng::log("pink mask");
}

// The first object draws nothing, so the layer holds the bare face layer:
// stamped, it shows the face clean over every older soap and cream.
void SampleMasking::setMaskingParamsForShower() {
    Sprite* stamp = Sprite::create("spa/maskshowerrect.png");
    stamp->setPosition(0, 430);
    stamp->setScale(0.4f);
    // If no layer opens, rinseLayer keeps its earlier value. Unlike the soap and cream layers,
    // this one is not added to maskLayers.
    if (MaskLayer* layer = openMaskLayer(hiddenFace, stamp, faceLayer)) rinseLayer = layer;
}

// The layer is masked once with the object it was opened with, and only then gets the picture that
// later stamps reveal, so the order of these calls matters. Returns null when no layer could be
// opened, and callers then keep the layer they had.
MaskLayer* SampleMasking::openMaskLayer(Node* object, Sprite* stamp, Node* picture) {
    MaskLayer* layer = paint->open(object, stamp);
    if (!layer) return nullptr;
    layer->mask();
    layer->setObject(picture);
    layer->setMask(stamp);
    layer->maskWithoutClear();
    return layer;
}

// ---- the slices ----------------------------------------------------------------

void SampleMasking::pickSlice(Point finger, CheckArg a) {
    lunetta::Tool& slice = pieces[a.piece];
    // The flag is a pointer to one of the free members. A slice resting on an eye has it false, so
    // a finger cannot lift it; the rinse shower has to wash it off first.
    if (!(this->*a.flag) || !lunetta::tapped(slice.node(), finger, kClick)) return;
    slice.grip();
    closeEyes();
    slice.node()->setScale(1);
}

void SampleMasking::slicesMoved(Point finger, CheckArg) {
    const Point left = inWindow(kLeftEye), right = inWindow(kRightEye);
    // An eye takes a slice that covers it unless the slice's partner already does.
    const auto settles = [](Sprite* slice, Sprite* partner, Point eye) {
        return slice->boundingBox().containsPoint(eye) &&
               !partner->boundingBox().containsPoint(eye);
    };
    // Clearing the flag ends the drag for this slice: the next move skips it, so the finger does
    // not pull against the half-second glide to the eye.
    const auto settle = [this](SpaPiece piece, bool& free, lunetta::Place on) {
        pieces[piece].drop();
        pieces[piece].node()->runAction(MoveTo::create(0.5, inWindow(on)));
        free = false;
    };
    using P = SpaPiece;
    struct Slice {
        P piece;
        Sprite* slice;
        Sprite* partner;
        bool* free;
        // The eyes it fits, in the order tried, and where it settles on each.
        Point first, second;
        lunetta::Place onFirst, onSecond;
        bool either;
    };
    // clang-format off
    const Slice slices[] = {
        {P::StrawberryB, strawberryB, strawberryA, &strawberryBFree, right, {}, kStrawberryOnRight, {}, false},
        {P::StrawberryA, strawberryA, strawberryB, &strawberryAFree, left, {}, kStrawberryOnLeft, {}, false},
        {P::CucumberA, cucumberA, cucumberB, &cucumberAFree, left, right, kCucumberOnLeft, kCucumberOnRight, true},
        {P::CucumberB, cucumberB, cucumberA, &cucumberBFree, right, left, kCucumberOnRight, kCucumberOnLeft, true},
    };
    // clang-format on
    for (const Slice& s : slices) {
        if (!pieces[s.piece].held() || !*s.free) continue;
        // The slice moves before the tests because they read its bounding box, which has to be at
        // the new finger position.
        s.slice->setPosition(finger);
        if (settles(s.slice, s.partner, s.first))
            settle(s.piece, *s.free, s.onFirst);
        else if (s.either && settles(s.slice, s.partner, s.second))
            settle(s.piece, *s.free, s.onSecond);
    }
}

void SampleMasking::slicesReleased(Point, CheckArg) {
    // Whether each pair is free is worked out once, before the loop. One slice on an eye makes it
    // false for both partners, so the eyes stay closed.
    const std::tuple<SpaPiece, bool, lunetta::Place> slices[] = {
        {SpaPiece::StrawberryA, strawberryAFree && strawberryBFree, kSliceA},
        {SpaPiece::StrawberryB, strawberryAFree && strawberryBFree, kMissedStrawberryB},
        {SpaPiece::CucumberA, cucumberAFree && cucumberBFree, kSliceA},
        {SpaPiece::CucumberB, cucumberAFree && cucumberBFree, kCucumberB}};
    for (const auto& [piece, pairFree, plate] : slices) {
        lunetta::Tool& slice = pieces[piece];
        if (!laid(piece)) continue;
        if (pairFree) resumeBlinking();
        // One that did not reach an eye goes back to its plate.
        if (slice.held()) {
            slice.node()->setPosition(inWindow(plate));
            slice.node()->setScale(0.7f);
        }
        // The drop comes last because the test above needs to know whether the slice was still
        // held; one that settled on an eye was dropped during the move and keeps its place.
        slice.drop();
    }
}
