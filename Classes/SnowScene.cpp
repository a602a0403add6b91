#include "SnowScene.h"

#include <string_view>

#include "LevelSelection.h"
#include "Motion.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"

using namespace eng;
using lunetta::inWindow;

namespace {
using lunetta::Ease;
using lunetta::Shape;

constexpr const char* kButtonClick = "sounds/btn_click.wav";

// A second finger on the held dryer blows a second loop. The cutter's turn
// back up from chain 2 ends 0.45 s after it is back in the tray; taken again
// meanwhile, it goes on turning.
// clang-format off
constexpr lunetta::ToolRow kTools[] = {
    {.node = "dryer", .icon = "dryerIcon", .heldSound = "sounds/nail_dryer.wav", .soundEachGrip = true},
    {.node = "comb", .icon = "combIcon"},
    {.node = "cutter", .twin = "closedCutter", .icon = "cutterIcon", .reveal = lunetta::Reveal::Opacity, .takeKeepsActions = true},
    {.node = "potion", .twin = "pouringPotion", .icon = "potionIcon"},
};
// clang-format on

// The snow falls white from above the top edge, 8 s a flake, from the start.
constexpr lunetta::Emission kSnowfall{.started = true,
                                      .life = 8,
                                      .duration = 200,
                                      .startColor = Color4F{1, 1, 1, 1},
                                      .endColor = Color4F{1, 1, 1, 1}};
// The pouring potion's glow is green.
constexpr lunetta::Emission kGlowLook = lunetta::potionGlow({0, 204, 0});

// The bars slide in and out in 0.3 s.
constexpr double kGaugeSlide = 0.3;
// A cut cutter leaves this far left of the cut.
constexpr float kCutterAway = 1500;

// A chain's shake while it is cut: 2 degrees and back, twice.
Action* shake() {
    // Lasts 0.4 s, which the chains' timelines below count on. Each call makes a new action, so
    // one sequence can hold two shakes.
    return Sequence::create({RotateTo::create(0.1, 2), RotateTo::create(0.1, 0),
                             RotateTo::create(0.1, 2), RotateTo::create(0.1, 0)});
}
// The cutter turns down to chain 2 and back up after the snip.
Action* turnForChain2() {
    // Lasts 2.8 s: down by 0.5 s, held until 2.3 s, level again at the end. It runs beside the
    // moves in cutChain2, so a change of timing there needs one here too.
    return Sequence::create(
        {RotateTo::create(0.5, -90), DelayTime::create(1.8), RotateTo::create(0.5, 0)});
}
}  // namespace

std::span<const lunetta::NodeRow> SnowScene::layout() {
    using lunetta::into;
    // The tools and their icons share their tray places. `to`: where the pouring
    // potion tips over the hair.
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&SnowScene::background>, .image = "Lunetta png/Snow Scene/Snow-Scene-bg.png", .at = {0.5f, 0.5f}},
        {.name = "princess", .into = into<&SnowScene::princess>, .image = "Lunetta png/Snow Scene/princess-body.png", .at = {0.238281f, 0.436523f}},
        {.name = "chain", .index = 1, .into = into<&SnowScene::chain>, .image = "Lunetta png/Snow Scene/chain.png", .at = {0.239583f, 0.450195f}},
        {.name = "chain", .index = 2, .into = into<&SnowScene::chain>, .image = "Lunetta png/Snow Scene/chain2.png", .at = {0.484375f, 0.083984f}},
        {.name = "pet", .into = into<&SnowScene::pet>, .image = "Lunetta png/Snow Scene/pet.png", .at = {0.707292f, 0.748632f}},
        {.name = "pile", .index = 1, .into = into<&SnowScene::pile>, .image = "Lunetta png/Snow Scene/1.png", .at = {0.251302f, 0.863281f}},
        {.name = "pile", .index = 2, .into = into<&SnowScene::pile>, .image = "Lunetta png/Snow Scene/2.png", .at = {0.276042f, 0.558594f}},
        {.name = "pile", .index = 3, .into = into<&SnowScene::pile>, .image = "Lunetta png/Snow Scene/3.png", .at = {0.292969f, 0.109375f}},
        {.name = "pile", .index = 4, .into = into<&SnowScene::pile>, .image = "Lunetta png/Snow Scene/4.png", .at = {0.695573f, 0.7281245f}},
        {.name = "petEyelids", .into = into<&SnowScene::petEyelids>, .image = "Lunetta png/Snow Scene/Snow-pet-eye-laid.png", .parent = "pet", .at = {0.106771f, 0.291992f}, .opacity = 0},
        {.name = "tears", .into = into<&SnowScene::tears>, .shape = Shape::Bar, .image = "Lunetta png/Snow Scene/tears.png", .at = {0.235156f, 0.751953f}, .midpoint = {0, 1}, .barRate = {0, 1}},
        {.name = "eyelids", .into = into<&SnowScene::eyelids>, .image = "Lunetta png/Snow Scene/eye-laid.png", .parent = "princess", .at = {0.185677f, 0.770898f}, .opacity = 0},
        {.name = "hair", .into = into<&SnowScene::hair>, .image = "Lunetta png/Snow Scene/hairoriginal.png", .parent = "princess", .at = {0.184896f, 0.756055f}},
        {.name = "newHair", .into = into<&SnowScene::newHair>, .image = "Lunetta png/Snow Scene/hairs.png", .parent = "princess", .at = {0.154948f, 0.752149f}, .opacity = 0},
        {.name = "tangle", .index = 1, .into = into<&SnowScene::tangle>, .image = "Lunetta png/Snow Scene/rough-hairs 2.png", .parent = "princess", .at = {0.164062f, 0.77168f}},
        {.name = "tangle", .index = 2, .into = into<&SnowScene::tangle>, .image = "Lunetta png/Snow Scene/rough-hairs.png", .parent = "princess", .at = {0.164062f, 0.77168f}, .opacity = 0},
        {.name = "tray", .into = into<&SnowScene::tray>, .image = "Lunetta png/Snow Scene/Grid2/blow-dryer.png", .at = {0.921875f, 0.310547f}},
        {.name = "potion", .into = into<&SnowScene::potion>, .image = "Lunetta png/Snow Scene/potion.png", .at = {0.910156f, 0.087891f}, .visible = false},
        {.name = "pouringPotion", .into = into<&SnowScene::pouringPotion>, .image = "Lunetta png/forest scene/pet in forest scene/grid/potion 1 button.png", .at = {0.910156f, 0.087891f}, .to = {0.372396f, 0.845703f}, .visible = false},
        {.name = "cap", .into = into<&SnowScene::cap>, .image = "Lunetta png/forest scene/pet in forest scene/grid/cap.png", .parent = "pouringPotion", .at = {0.06849f, 0.115625f}},
        {.name = "comb", .into = into<&SnowScene::combTool>, .image = "Lunetta png/Snow Scene/comb.png", .at = {0.924479f, 0.240234f}, .anchor = {0.7f, 0.3f}, .visible = false},
        {.name = "cutter", .into = into<&SnowScene::cutter>, .image = "Lunetta png/Snow Scene/cutter.png", .at = {0.923177f, 0.378906f}, .opacity = 0},
        {.name = "closedCutter", .into = into<&SnowScene::closedCutter>, .image = "Lunetta png/Snow Scene/close-cutter.png", .at = {0.923177f, 0.378906f}, .opacity = 0},
        {.name = "dryer", .image = "Lunetta png/Snow Scene/dryer.png", .at = {0.916667f, 0.514648f}, .visible = false},
        {.name = "cutterProbe", .into = into<&SnowScene::cutterProbe>, .image = "Lunetta png/Snow Scene/snow-flair.png", .at = {0.025781f, 0.178125f}, .visible = false},
        {.name = "dryerProbe", .into = into<&SnowScene::dryerProbe>, .image = "Lunetta png/Snow Scene/snow-flair.png", .at = {0.019271f, 0.158594f}, .visible = false},
        {.name = "potionIcon", .image = "Lunetta png/Snow Scene/Grid2/4.png", .at = {0.910156f, 0.087891f}},
        {.name = "combIcon", .image = "Lunetta png/Snow Scene/Grid2/1.png", .at = {0.924479f, 0.240234f}},
        {.name = "cutterIcon", .image = "Lunetta png/Snow Scene/Grid2/3.png", .at = {0.923177f, 0.378906f}},
        {.name = "dryerIcon", .image = "Lunetta png/Snow Scene/Grid2/2.png", .at = {0.916667f, 0.514648f}},
        {.name = "hintHand", .index = 1, .into = into<&SnowScene::hintHand>, .image = "Lunetta png/hand.png", .at = {0.928386f, 0.491211f}, .z = 15},
        {.name = "hintHand", .index = 2, .into = into<&SnowScene::hintHand>, .image = "Lunetta png/hand.png", .at = {0.444011f, 0.012695f}, .z = 15, .visible = false},
        {.name = "nextButton", .into = into<&SnowScene::nextButton>, .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.325f, 0}, .offset = {-50, 800}, .z = 10, .visible = false},
    };
    // clang-format on
    return kLayout;
}

SnowScene::SnowScene() = default;
SnowScene::~SnowScene() = default;

bool SnowScene::init() {
    if (!beginScreen()) return false;
    // The bars are made before the table: the covers (z 15) then draw under the hint
    // hands, which come after them at the same z, as if made in between.
    dryerGauge = lunetta::BarGauge::create(this, w, h);
    combGauge = lunetta::BarGauge::create(this, w, h);
    nodes = lunetta::Layout(this, layout(), w, h);
    for (std::size_t i = 0; i < std::size(kTools); ++i)
        tools.all[i] = lunetta::Tool(nodes, kTools[i]);

    // The tears run down once; the pet and the princess blink.
    tears->runAction(lunetta::after(1, ProgressTo::create(3, 100)));
    petEyelids->runAction(
        lunetta::forever({DelayTime::create(3), FadeIn::create(0.2), FadeOut::create(0.15)}));
    eyelids->runAction(
        lunetta::forever({DelayTime::create(4), FadeIn::create(0.1), FadeOut::create(0.1)}));
    hintHand[0]->runAction(lunetta::forever({
        DelayTime::create(1),
        MoveTo::create(1, inWindow(kHandTour[0], w, h)),
        MoveTo::create(1, inWindow(kHandTour[1], w, h)),
        MoveTo::create(0.5, hintHand[0]->position()),
    }));
    hintHand[1]->runAction(lunetta::hintPulse());
    lunetta::pulseForever(nextButton);

    createStarParticle();
    dryerdone = cutterdone = combdone = potiondone = 0;
    meltedcount = 0;
    createParticle();
    showParticle1();
    cancelIsRelease = true;
    return finishScreen();
}

void SnowScene::createParticle() {
    static constexpr lunetta::NodeRow kGlow[] = {
        lunetta::potionGlowRow(lunetta::into<&SnowScene::glow>, "pouringPotion", 0, &kGlowLook,
                               0.05f),
    };
    nodes.add(kGlow);
}

void SnowScene::createStarParticle() {
    nodes.add(lunetta::kRescueStarBurst<&SnowScene::starBurst>);
}

void SnowScene::showParticle1() {
    // clang-format off
    static constexpr lunetta::NodeRow kSnowfalls[] = {
        {.name = "snowfall", .index = 1, .shape = Shape::Emitter, .image = "dress up/rainbow magicals.plist", .at = {0.5f, 1}, .offset = {-300, 60}, .z = 20, .scale = 0.1f, .emission = &kSnowfall},
        {.name = "snowfall", .index = 2, .shape = Shape::Emitter, .image = "dress up/rainbow magicals.plist", .at = {0.5f, 1}, .offset = {0, 60}, .z = 20, .scale = 0.1f, .emission = &kSnowfall},
        {.name = "snowfall", .index = 3, .shape = Shape::Emitter, .image = "dress up/rainbow magicals.plist", .at = {0.5f, 1}, .offset = {300, 60}, .z = 20, .scale = 0.1f, .emission = &kSnowfall},
    };
    // clang-format on
    nodes.add(kSnowfalls);
}

// ---- touch down -----------------------------------------------------------------------------

void SnowScene::onTouchesBegan(const TouchSet& touches) {
    // An icon's tool on the table, not whether the icon shows, says it can be
    // tapped. So one touch on an icon takes the tool out and starts dragging it.
    using Check = lunetta::TouchCheck<SnowScene, SnowTool>;
    // clang-format off
    static constexpr Check kDown[] = {
        {"next button", &SnowScene::nextTapped, &SnowScene::toMap, SnowTool::Count},
        {"dryer icon", &SnowScene::iconHit, &SnowScene::takeFromTray, SnowTool::Dryer},
        {"potion icon", &SnowScene::iconHit, &SnowScene::takeFromTray, SnowTool::Potion},
        {"cutter icon", &SnowScene::iconHit, &SnowScene::takeFromTray, SnowTool::Cutter},
        {"comb icon", &SnowScene::iconHit, &SnowScene::takeFromTray, SnowTool::Comb},
        {"comb", &SnowScene::toolHit, &SnowScene::grip, SnowTool::Comb},
        {"potion", &SnowScene::toolHit, &SnowScene::grip, SnowTool::Potion},
        {"cutter", &SnowScene::toolHit, &SnowScene::grip, SnowTool::Cutter},
        {"dryer", &SnowScene::toolHit, &SnowScene::grip, SnowTool::Dryer},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

bool SnowScene::nextTapped(Point p, SnowTool) {
    return lunetta::tapped(nextButton, p, "sounds/click.mp3");
}

void SnowScene::toMap(Point, SnowTool) {
    lunetta::completeStation(1);
    lunetta::changeScreen(lunetta::ScreenId::Map);
}

bool SnowScene::iconHit(Point p, SnowTool t) {
    return tools[t].onTable() && lunetta::hit(tools[t].icon(), p);
}

// Every icon but the dryer's silences what plays (the dryer's own loop included);
// the hint hand shows the way to a tool's task while it is not done.
void SnowScene::takeFromTray(Point, SnowTool t) {
    Audio& audio = Audio::instance();
    if (t != SnowTool::Dryer) audio.stopAllEffects();
    audio.playEffect(kButtonClick);
    switch (t) {
        case SnowTool::Dryer:
            hintHand[0]->stopAllActions();
            hintHand[0]->setVisible(false);
            break;
        case SnowTool::Potion:
            if (potiondone == 0) lunetta::pointHintHand(hintHand[0], inWindow(kHandAtHair, w, h));
            break;
        case SnowTool::Cutter:
            if (cutterdone == 0) {
                hintHand[1]->setVisible(true);
                lunetta::pointHintHand(hintHand[0], inWindow(kHandAtChain, w, h));
            }
            break;
        case SnowTool::Comb:
            if (combdone == 0) lunetta::pointHintHand(hintHand[0], inWindow(kHandAtHair, w, h));
            break;
        case SnowTool::Count:
            break;
    }
    tools[t].take();
}

bool SnowScene::toolHit(Point p, SnowTool t) {
    return tools[t].inHand() && lunetta::hit(tools[t].node(), p);
}

// The comb brings its bar while a tangle shows; the dryer its loop and its bar.
void SnowScene::grip(Point, SnowTool t) {
    Audio::instance().playEffect(kButtonClick);
    tools[t].grip();
    if (t == SnowTool::Comb && tangle[0]->opacity() != 0)
        combGauge.slideIn(inWindow(kGaugeShown, w, h), kGaugeSlide);
    if (t == SnowTool::Dryer && dryerGauge.parked()) {
        dryerGauge.cover->stopAllActions();
        dryerGauge.slideIn(inWindow(kGaugeShown, w, h), kGaugeSlide);
    }
}

// ---- touch move -----------------------------------------------------------------------------

void SnowScene::onTouchesMoved(const TouchSet& touches) {
    const Point p = touches.front()->location();
    if (tools[SnowTool::Potion].held()) {
        tools[SnowTool::Potion].follow(p);
        if (potion->boundingBox().intersectsRect(lunetta::boxInGrandparent(hair))) pour();
    }
    if (tools[SnowTool::Dryer].held()) melt(p);
    if (tools[SnowTool::Cutter].held()) {
        tools[SnowTool::Cutter].follow(p);
        cutterProbe->setPosition(p + kCutterProbeOffset);
        // A chain once cut falls away, and what still shows of it cannot be cut again.
        const Rect probe = cutterProbe->boundingBox();
        if (!chainCut[0] && probe.intersectsRect(chain[0]->boundingBox()))
            cutChain1(p);
        else if (!chainCut[1] && probe.intersectsRect(chain[1]->boundingBox()))
            cutChain2(p);
    }
    if (tools[SnowTool::Comb].held()) combing(p);
}

void SnowScene::pour() {
    hintHand[0]->setVisible(false);
    const lunetta::PourPlan plan{
        .home = tools[SnowTool::Potion].home(), .over = nodes.to("pouringPotion"), .w = w, .h = h};
    // Every pour opens the bottle again: its cap shows and flies off.
    cap->setOpacity(255);
    lunetta::pourPotion(this, potion, pouringPotion, cap, plan,
                        CallFunc::create(this, &SnowScene::particlestart),
                        CallFunc::create(this, &SnowScene::particleend),
                        CallFunc::create(this, &SnowScene::potionend));
    tools[SnowTool::Potion].place();
    // The new hair comes in on the first pour; the tangles change their look but stay.
    lunetta::pourNewLook(hair, newHair);
    if (tangle[0]->opacity() != 0) {
        tangle[0]->runAction(lunetta::after(2.5, FadeOut::create(2.5)));
        tangle[1]->runAction(lunetta::after(2.5, FadeTo::create(2.5, 255)));
    }
}

// Each move under the probe takes 0.01 off a pile's scale; below 0.1 it is gone.
void SnowScene::melt(Point p) {
    tools[SnowTool::Dryer].follow(p);
    dryerProbe->setPosition(p + kDryerProbeOffset);
    for (Sprite* s : pile) {
        if (!(s->scale() > 0) || !s->boundingBox().intersectsRect(dryerProbe->boundingBox()))
            continue;
        hintHand[0]->setVisible(false);
        const float smaller = static_cast<float>(static_cast<double>(s->scale()) - 0.01);
        s->setScale(smaller < 0.1 ? 0.0f : smaller);
        dryerGauge.bar->setPercentage(dryerGauge.bar->percentage() + 0.25f);
        if (s->scale() == 0) ++meltedcount;
    }
}

// Two snips along chain 1, then it falls away to the left.
void SnowScene::cutChain1(Point p) {
    chainCut[0] = true;
    Audio::instance().playEffect("sounds/tweezer.wav");
    tools[SnowTool::Cutter].place();
    hintHand[0]->setVisible(false);
    const Point a = inWindow(kSnips1[0], w, h), b = inWindow(kSnips1[1], w, h);
    const Point home = tools[SnowTool::Cutter].home();
    cutter->runAction(Sequence::create({
        MoveTo::create(0.5, a),
        FadeOut::create(0.05),
        DelayTime::create(0.5),
        FadeIn::create(0.05),
        MoveTo::create(0.5, b),
        FadeOut::create(0.05),
        DelayTime::create(0.5),
        FadeIn::create(0.05),
        DelayTime::create(0.4),
        MoveTo::create(0.5, {p.x - kCutterAway, p.y}),
        DelayTime::create(0.3),
        lunetta::eased(Ease::BackInOut, MoveTo::create(0.5, home)),
        CallFunc::create(this, &SnowScene::cutterAgain),
    }));
    const Point c = chain[0]->position();
    chain[0]->runAction(Sequence::create({
        DelayTime::create(0.5),
        shake(),
        DelayTime::create(0.6),
        shake(),
        DelayTime::create(0.6),
        MoveTo::create(0.5, {c.x - kChainFall, c.y}),
    }));
    // The closed blades show while the open ones hide: the snip.
    closedCutter->runAction(Sequence::create({
        MoveTo::create(0.5, a),
        FadeIn::create(0.05),
        DelayTime::create(0.5),
        FadeOut::create(0.05),
        MoveTo::create(0.5, b),
        FadeIn::create(0.05),
        DelayTime::create(0.5),
        FadeOut::create(0.05),
        MoveTo::create(0.5, home),
    }));
}

// One snip on chain 2, the cutter turned down to it, then the chain falls away.
void SnowScene::cutChain2(Point p) {
    chainCut[1] = true;
    Audio::instance().playEffect("sounds/tweezer.wav");
    tools[SnowTool::Cutter].place();
    hintHand[1]->setVisible(false);
    const Point at = inWindow(kSnip2, w, h), away{p.x - kCutterAway, p.y};
    const Point home = tools[SnowTool::Cutter].home();
    cutter->runAction(Spawn::create({Sequence::create({
                                         MoveTo::create(0.5, at),
                                         FadeOut::create(0.05),
                                         DelayTime::create(0.5),
                                         MoveTo::create(0.5, away),
                                         DelayTime::create(0.3),
                                         FadeIn::create(0),
                                         lunetta::eased(Ease::BackInOut, MoveTo::create(0.5, home)),
                                         CallFunc::create(this, &SnowScene::cutterAgain),
                                     }),
                                     turnForChain2()}));
    closedCutter->runAction(Spawn::create({Sequence::create({
                                               MoveTo::create(0.5, at),
                                               FadeIn::create(0.05),
                                               DelayTime::create(0.5),
                                               MoveTo::create(0.5, away),
                                               FadeOut::create(0.05),
                                           }),
                                           turnForChain2()}));
    const Point c = chain[1]->position();
    chain[1]->runAction(Sequence::create({
        DelayTime::create(0.5),
        shake(),
        MoveTo::create(0.5, {c.x - kChainFall, c.y}),
    }));
}

// One stroke over the tangles: each layer that shows loses 3 of opacity and the bar
// gains a point; a layer gone shows the bar full. Tangle 1 gone is the comb's task.
void SnowScene::combing(Point p) {
    tools[SnowTool::Comb].follow(p);
    if (!combTool->boundingBox().intersectsRect(lunetta::boxInGrandparent(tangle[0]))) return;
    hintHand[0]->setVisible(false);
    if (combGauge.brush(tangle[0])) {
        combGauge.bar->setPercentage(100);
        combGauge.park();
        combdone = 1;
        lunetta::sparkle(starBurst);
    }
    if (combGauge.brush(tangle[1])) {
        combGauge.bar->setPercentage(100);
        combGauge.park();
    }
    if (tangle[0]->opacity() == 0 && tangle[1]->opacity() == 0)
        combGauge.cover->runAction(lunetta::eased(
            Ease::BackInOut, MoveTo::create(kGaugeSlide, inWindow(kGaugeGone, w, h))));
}

// ---- touch up -------------------------------------------------------------------------------

void SnowScene::onTouchesEnded(const TouchSet&) {
    Audio& audio = Audio::instance();
    const Point gaugeGone = inWindow(kGaugeGone, w, h);
    lunetta::Tool& dryerTool = tools[SnowTool::Dryer];
    // The dryer's task ends at the touch up after the fourth pile, not during the drag.
    if (meltedcount == 4) {
        audio.stopAllEffects();
        meltedcount = 0;
        dryerdone = 1;
        lunetta::sparkle(starBurst);
        dryerGauge.slideOut(gaugeGone, kGaugeSlide, true);
        dryerGauge.bar->setPercentage(100);
        dryerTool.release();
    }
    if (dryerTool.inHand()) {
        audio.stopAllEffects();
        dryerGauge.cover->stopAllActions();
        dryerGauge.slideOut(gaugeGone, kGaugeSlide, true);
        dryerTool.release();
    }
    if (tools[SnowTool::Comb].inHand()) {
        combGauge.slideOut(gaugeGone, kGaugeSlide, true);
        tools[SnowTool::Comb].release();
    }
    for (SnowTool t : {SnowTool::Cutter, SnowTool::Potion})
        if (tools[t].inHand()) tools[t].release();
    showNextIfDone();
}

void SnowScene::showNextIfDone() {
    if (potiondone == 1 && cutterdone == 1 && combdone == 1 && dryerdone == 1) {
        nextButton->setVisible(true);
        tears->setVisible(false);
    }
}

// ---- call-backs -----------------------------------------------------------------------------

void SnowScene::particlestart() {
    lunetta::startGlow(glow);
}

void SnowScene::particleend() {
    lunetta::endGlow(glow);
}

void SnowScene::potionend() {
    lunetta::sparkle(starBurst);
    Audio::instance().playEffect("sounds/fenpu.wav");
    potiondone = 1;
    cap->setPosition(nodes.at("cap"));
    tools[SnowTool::Potion].backOnTable();
    pouringPotion->setVisible(false);
    showNextIfDone();  // the pour or the cut done last ends with no touch to end
}

void SnowScene::cutterAgain() {
    lunetta::sparkle(starBurst);
    cutterdone = 1;
    tools[SnowTool::Cutter].backOnTable();
    showNextIfDone();
}

// ---- back key -------------------------------------------------------------------------------

void SnowScene::onBackKey() {
    lunetta::changeScreen(lunetta::ScreenId::Map);
}
