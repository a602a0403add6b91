#include "SampleMasking.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "Motion.h"
#include "PaintLayers.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "SpaCommon.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "eng/Touch.h"

using namespace eng;
using namespace spa_places;
using namespace spa_common;

namespace {
// Princess 1, 2, 3: her pictures and where her hair stands.
struct Princess {
    const char* hair;
    const char* wetHair;
    const char* lips;
    const char* ouchMouth;
    const char* face;
    const char* eyesShut;
    lunetta::Place hairAt, wetHairAt;
};
// clang-format off
constexpr Princess kPrincesses[3] = {
    {"spa/model 1/hair.png", "spa/model 1/wet-hair.png", "spa/model 1/lips.png", "spa/model 1/och.png", "spa/model 1/1.png", "spa/model 1/eyes-shut.png", {0.494921, 0.553125}, {0.498178, 0.496437}},
    {"spa/model2/hair.png", "spa/model2/wet2.png", "spa/model2/lips.png", "spa/model2/och.png", "spa/model2/2.png", "spa/model2/eyes-shut.png", {0.485807, 0.493555}, {0.489063, 0.491554}},
    {"spa/model3/hair.png", "spa/model3/wet3.png", "spa/model3/lips.png", "spa/model3/och.png", "spa/model3/3.png", "spa/model3/eyes-shut.png", {0.427213, 0.54043}, {0.487761, 0.494484}},
};

using lunetta::Shape;
using lunetta::Units;
// Rows with an empty image take the princess's picture (layout()). Table
// tools are rows "tool" 0 to 18; their y is raised by 50 once the emitters exist.
constexpr lunetta::NodeRow kLayout[] = {
    {.name = "faceLayer", .shape = Shape::Layer, .units = Units::Design, .z = 2},
    {.name = "background", .image = "spa/bg.png", .parent = "faceLayer", .at = {0.5, 0.5}, .scale = 1.2f},
    {.name = "hiddenFace", .image = "spa/face.png", .parent = "faceLayer", .at = {0.906771, 0.490625}, .anchor = {1, 0.5f}, .z = 2, .visible = false},
    {.name = "rinseShower", .image = "spa/other/shower.png", .at = {430, 650}, .units = Units::Design, .anchor = {0.5f, 0.75f}, .z = 5, .visible = false, .tag = kHeld},
    {.name = "showerNozzle", .image = "spa/shower2.png", .parent = "rinseShower", .at = {60, 900}, .units = Units::Design, .opacity = 0, .visible = false, .scale = 0.5f},
    {.name = "body", .image = "spa/Spa-princess-body1.png", .parent = "faceLayer", .at = {0.5, 0.398633}, .visible = false},
    {.name = "cloth", .image = "spa/Spa-princess-body1 2.png", .parent = "faceLayer", .at = {0.504948, 0.262305}, .visible = false},
    {.name = "hair", .z = 4, .visible = false},
    {.name = "wetHair", .z = 4, .opacity = 0},
    {.name = "lips", .at = {0.494792, 0.471809}, .z = 3, .visible = false},
    {.name = "ouchMouth", .at = {0.494792, 0.471809}, .z = 3, .visible = false},
    {.name = "eyesShut", .at = {0.492448, 0.574284}, .z = 3, .opacity = 0},
    {.name = "headTowel", .image = "spa/head-towel.png", .at = {0.486458, 0.742383}, .z = 4, .visible = false},
    {.name = "waterDrop", .image = "spa/other/water-drop.png", .at = {0.479167, 0.561523}, .z = 3, .opacity = 0},
    {.name = "shampooBottle", .image = "spa/other/shampoo.png", .at = {400, 800}, .units = Units::Design, .z = 5, .opacity = 0},
    {.name = "conditionerBottle", .image = "spa/other/condtioner.png", .at = {400, 800}, .units = Units::Design, .z = 5, .opacity = 0},
    {.name = "shampooFoam", .image = "spa/other/shampoo-foam.png", .at = {300, 850}, .units = Units::Design, .z = 5, .visible = false, .scale = 0},
    {.name = "conditionerFoam", .image = "spa/other/conditioner-foam.png", .at = {300, 850}, .units = Units::Design, .z = 5, .visible = false, .scale = 0},
    {.name = "table", .image = "spa/tabel.png", .at = {0.5, 0}, .own = {0, 0.5f}, .z = 5},
    {.name = "tool", .index = 0, .image = "spa/other/table tool/shampoo.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .offset = {0, -50}, .z = 5, .visible = false, .tag = kHeld},
    {.name = "tool", .index = 1, .image = "spa/other/table tool/shower.png", .at = {0.702292, 0}, .own = {0, 0.5f}, .offset = {0, -15}, .z = 5, .visible = false},
    {.name = "tool", .index = 2, .image = "spa/other/table tool/conditioner.png", .at = {0.722292, 0}, .own = {0, 0.5f}, .offset = {0, -70}, .z = 5, .visible = false, .tag = kHeld},
    {.name = "tool", .index = 3, .image = "spa/other/table tool/shower.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
    {.name = "tool", .index = 4, .image = "spa/other/table tool/towel.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
    {.name = "tool", .index = 5, .image = "spa/other/table tool/soap-stand.png", .at = {0.5, 0}, .own = {0, 1}, .offset = {0, -30}, .z = 5, .visible = false},
    {.name = "tool", .index = 6, .image = "spa/other/table tool/soap.png", .at = {0.5, 0}, .own = {0, 1}, .z = 5, .visible = false},
    {.name = "tool", .index = 7, .image = "spa/other/table tool/shower.png", .at = {0.802292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
    {.name = "dragSoap", .image = "spa/other/table tool/soap.png", .at = {0.5, 0}, .own = {0, 1}, .ownOf = "tool", .ownOfIndex = 6, .z = 5, .visible = false},
    {.name = "dragTowel", .image = "spa/other/towel.png", .units = Units::Design, .own = {0, 0.5f}, .offset = {140, -30}, .anchor = {0.5f, 0.8f}, .z = 5, .visible = false},
    {.name = "handShower", .image = "spa/other/shower.png", .at = {450, 150}, .units = Units::Design, .anchor = {0.5f, 0.75f}, .z = 6, .visible = false},
    {.name = "tool", .index = 8, .image = "spa/other/table tool/green-cream.png", .at = {0.502292, 0}, .own = {0, 0.5f}, .offset = {0, -20}, .z = 5, .visible = false},
    {.name = "tool", .index = 9, .image = "spa/other/table tool/apricot-cream.png", .at = {0.762292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 8, .offset = {0, -20}, .z = 5, .visible = false},
    {.name = "tool", .index = 10, .image = "spa/other/table tool/pink-cream.png", .at = {0.502292, 0}, .own = {0, 0.5f}, .offset = {0, -20}, .z = 5, .visible = false},
    {.name = "tool", .index = 12, .image = "spa/plate.png", .at = {0.832292, 0}, .own = {0, 0.5f}, .offset = {0, -40}, .z = 5, .visible = false},
    {.name = "tool", .index = 13, .image = "spa/plate.png", .at = {0.832292, 0}, .own = {0, 0.5f}, .offset = {0, -40}, .z = 5, .visible = false},
    {.name = "tool", .index = 11, .image = "spa/other/table tool/shower.png", .at = {0.212292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
    {.name = "tool", .index = 14, .image = "spa/plate.png", .at = {0.182292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 13, .offset = {0, -40}, .z = 5, .visible = false},
    {.name = "tool", .index = 15, .image = "spa/other/table tool/pimple-remover.png", .at = {0.5, 0}, .own = {0, 0.5f}, .offset = {40, 0}, .z = 5, .visible = false, .scale = 0.7f},
    {.name = "removerTip", .image = "spa/other/pimple.png", .parent = "tool", .parentIndex = 15, .at = {0.011719, 0.055208}, .z = 5, .visible = false},
    {.name = "tool", .index = 16, .shape = Shape::Frame, .atlas = "spa/other/table tool/wahid.plist", .image = "pluker1.png", .at = {1, 0}, .own = {-0.5f, 0.5f}, .offset = {-50, 0}, .z = 5, .visible = false},
    {.name = "tweezersTip", .image = "spa/other/pimple.png", .parent = "tool", .parentIndex = 16, .at = {0, 40}, .units = Units::Design, .z = 3, .visible = false},
    {.name = "tool", .index = 17, .image = "spa/other/steamer.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .offset = {50, 10}, .z = 5, .visible = false},
    {.name = "tool", .index = 18, .image = "spa/other/table tool/towel.png", .at = {0.742292, 0}, .own = {0, 0.5f}, .offset = {0, -25}, .z = 6, .visible = false},
    {.name = "dragTowel2", .image = "spa/other/towel.png", .units = Units::Design, .own = {0, 0.5f}, .offset = {440, -30}, .anchor = {0.5f, 0.8f}, .z = 5, .visible = false},
    {.name = "strawberryA", .image = "spa/other/stabery.png", .at = kSliceA, .z = 5, .visible = false, .scale = 0.7f, .flipX = true},
    {.name = "strawberryB", .image = "spa/other/stabery.png", .at = kCucumberB, .z = 5, .visible = false, .scale = 0.7f},
    {.name = "cucumberA", .image = "spa/other/cucamber.png", .at = kSliceA, .z = 5, .visible = false, .scale = 0.7f},
    {.name = "cucumberB", .image = "spa/other/cucamber.png", .at = kCucumberB, .z = 5, .visible = false, .scale = 0.7f},
    {.name = "eyePadA", .image = "spa/tools/for-eye-dirt.png", .at = kEyePadA, .z = 6, .visible = false, .scale = 0.7f},
    {.name = "eyePadB", .image = "spa/tools/for-eye-dirt-s.png", .at = kEyePadB, .z = 6, .visible = false, .scale = 0.7f},
    {.name = "darkCircleA", .image = "spa/other/dark-circle-1.png", .at = {0.38724, 0.551562}, .z = 3, .opacity = 175, .visible = false},
    {.name = "darkCircleB", .image = "spa/other/dark-circle-2.png", .at = {0.590885, 0.551628}, .z = 3, .opacity = 175, .visible = false, .rotation = -5},
    {.name = "nextArrow", .image = "spa/next.png", .at = {0.959635, 0.244141}, .z = 6, .visible = false},
    {.name = "backArrow", .image = "spa/next.png", .at = {0.039062, 0.244141}, .z = 6, .visible = false, .flipX = true},
    {.name = "hairZoneLeft", .shape = Shape::Rect, .size = {100, 430}, .at = {0.323438, 0.536784}, .z = 13, .visible = false},
    {.name = "hairZoneTop", .shape = Shape::Rect, .size = {380, 120}, .at = {0.514844, 0.780807}, .z = 13, .visible = false},
    {.name = "hairZoneRight", .shape = Shape::Rect, .size = {100, 430}, .at = {0.714323, 0.523828}, .z = 13, .visible = false},
    {.name = "openBox", .image = "spa/box.png", .at = {0.136719, 0.187005}, .z = 5, .opacity = 0},
    {.name = "closedBox", .image = "spa/box-close.png", .at = {0.136719, -0.166536}, .to = {0.136719, 0.187005}, .z = 5},
    {.name = "finishButton", .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.5f, 0}, .offset = {0, 800}, .z = 10, .visible = false},
    {.name = "pimple", .index = 1, .image = "spa/other/pimple.png", .at = {0.609635, 0.521549}, .z = 3, .visible = false, .scale = 0.7f, .tag = 1},
    {.name = "pimple", .index = 2, .image = "spa/other/pimple.png", .at = {0.421355, 0.517188}, .z = 3, .visible = false, .scale = 0.7f, .tag = 2},
    {.name = "pimple", .index = 3, .image = "spa/other/pimple.png", .at = {0.391407, 0.491797}, .z = 3, .visible = false, .scale = 0.7f, .tag = 3},
    {.name = "pimple", .index = 4, .image = "spa/other/pimple.png", .at = {0.429167, 0.474219}, .z = 3, .visible = false, .scale = 0.7f, .tag = 4},
    {.name = "pimple", .index = 5, .image = "spa/other/pimple.png", .at = {0.473438, 0.435157}, .z = 3, .visible = false, .scale = 0.7f, .tag = 5},
    {.name = "pimple", .index = 6, .image = "spa/other/pimple.png", .at = {0.56849, 0.486914}, .z = 3, .visible = false, .scale = 0.7f, .tag = 6},
    {.name = "pimple", .index = 7, .image = "spa/other/pimple.png", .at = {0.564584, 0.453711}, .z = 3, .visible = false, .scale = 0.7f, .tag = 7},
    {.name = "pimple", .index = 8, .image = "spa/other/pimple.png", .at = {0.597136, 0.484961}, .z = 3, .visible = false, .scale = 0.7f, .tag = 8},
    // Hair i stands on point i - 1 of the hair path along the brows.
    {.name = "pluckHair", .index = 1, .image = "spa/pluking hair/1.png", .at = {0.632575, 0.604222}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 2, .image = "spa/pluking hair/2.png", .at = {0.613044, 0.611057}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 3, .image = "spa/pluking hair/3.png", .at = {0.602628, 0.61594}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 4, .image = "spa/pluking hair/4.png", .at = {0.5857, 0.619847}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 5, .image = "spa/pluking hair/5.png", .at = {0.571378, 0.622776}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 6, .image = "spa/pluking hair/6.png", .at = {0.557055, 0.622776}, .z = 3, .visible = false, .flipX = true},
    {.name = "pluckHair", .index = 7, .image = "spa/pluking hair/7.png", .at = {0.448982, 0.620823}, .z = 3, .visible = false},
    {.name = "pluckHair", .index = 8, .image = "spa/pluking hair/8.png", .at = {0.437263, 0.6218}, .z = 3, .visible = false},
    {.name = "pluckHair", .index = 9, .image = "spa/pluking hair/9.png", .at = {0.426846, 0.6218}, .z = 3, .visible = false},
    {.name = "pluckHair", .index = 10, .image = "spa/pluking hair/10.png", .at = {0.403409, 0.6218}, .z = 3, .visible = false},
    {.name = "pluckHair", .index = 11, .image = "spa/pluking hair/11.png", .at = {0.378669, 0.614964}, .z = 3, .visible = false},
    {.name = "pluckHair", .index = 12, .image = "spa/pluking hair/12.png", .at = {0.36044, 0.606175}, .z = 3, .visible = false},
    {.name = "toolIcon", .index = 1, .image = "spa/tools/1.png", .at = {100, 235}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.4f},
    {.name = "toolIcon", .index = 2, .image = "spa/tools/2.png", .at = {100, 235}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.4f},
    {.name = "toolIcon", .index = 3, .image = "spa/tools/3.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 4, .image = "spa/tools/4.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 5, .image = "spa/tools/5.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 6, .image = "spa/tools/6.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 7, .image = "spa/tools/7.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 8, .image = "spa/tools/8.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 9, .image = "spa/tools/9.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 10, .image = "spa/tools/10.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 11, .image = "spa/tools/11.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    {.name = "toolIcon", .index = 12, .image = "spa/tools/12.png", .at = {100, 220}, .units = Units::Design, .z = 5, .opacity = 0, .scale = 0.6f},
    // Made after the emitters and the raise of the tools (kLateRows).
    {.name = "hintHand", .image = "spa/hand.png", .at = kHandRest, .units = Units::Design, .z = 10, .opacity = 0},
    {.name = "face", .parent = "faceLayer", .at = {0.49375, 0.577214}, .visible = false},
};
// clang-format on

// A particle emitter's settings beyond its definition; those left at their
// defaults are as the definition says.
struct Emitter {
    const char* definition;
    Point at;  // in the parent's space
    int z = 0;
    float rotation = 0;
    float scale = 1;
    std::optional<Point> gravity{};
    float rate = -1;
    float life = -1;
    std::optional<Point> positionVariance{};
    std::optional<float> radialAccel{};
    bool additive = true;
};

// Made stopped: nothing shows until the screen restarts it.
ParticleSystem* addEmitter(Node* parent, const Emitter& e) {
    ParticleSystem* ps = ParticleSystem::create(e.definition);
    ps->setPosition(e.at);
    if (e.rotation != 0) ps->setRotation(e.rotation);
    if (e.scale != 1) ps->setScale(e.scale);
    if (e.gravity) ps->setGravity(*e.gravity);
    if (e.life >= 0) ps->setLife(e.life);
    if (e.rate >= 0) ps->setEmissionRate(e.rate);
    if (e.positionVariance) ps->setPositionVariance(*e.positionVariance);
    if (e.radialAccel) ps->setRadialAccel(*e.radialAccel);
    if (!e.additive) ps->setBlendAdditive(false);
    parent->addChild(ps, e.z);
    ps->stop();
    return ps;
}

// The shower's glow, on either shower; the place is in window fractions.
Emitter showerGlowOf(float w, float h) {
    return {.definition = "spa/showerglow.plist",
            .at = {static_cast<float>(0.050521 * w), static_cast<float>(0.862695 * h)},
            .rotation = -38,
            .scale = 1.4f,
            .gravity = Point{0, -200},
            .rate = 2000,
            .positionVariance = Point{8, 25},
            .radialAccel = 50,
            .additive = false};
}

}  // namespace

std::vector<lunetta::NodeRow> SampleMasking::layout(int princess) {
    // No princess chosen (never in play) reads as princess 2, as on the map.
    const Princess& p = kPrincesses[princess >= 1 && princess <= 3 ? princess - 1 : 1];
    std::vector<lunetta::NodeRow> rows(std::begin(kLayout), std::end(kLayout));
    for (lunetta::NodeRow& r : rows) {
        const std::string_view name = r.name;
        if (name == "hair") {
            r.image = p.hair;
            r.at = p.hairAt;
        } else if (name == "wetHair") {
            r.image = p.wetHair;
            r.at = p.wetHairAt;
        } else if (name == "lips") {
            r.image = p.lips;
        } else if (name == "ouchMouth") {
            r.image = p.ouchMouth;
        } else if (name == "eyesShut") {
            r.image = p.eyesShut;
        } else if (name == "face") {
            r.image = p.face;
        }
    }
    return rows;
}

SampleMasking::SampleMasking() = default;
SampleMasking::~SampleMasking() = default;

bool SampleMasking::init() {
    if (!beginScreen()) return false;
    const std::vector<lunetta::NodeRow> rows = layout(SelectionScene::charSelected);
    const std::span<const lunetta::NodeRow> all(rows);
    lunetta::Layout nodes(this, all.first(all.size() - kLateRows), w, h);
    nodes.bind("faceLayer", faceLayer);
    nodes.bind("background", background);
    nodes.bind("hiddenFace", hiddenFace);
    nodes.bind("rinseShower", rinseShower);
    nodes.bind("showerNozzle", showerNozzle);
    nodes.bind("body", body);
    nodes.bind("cloth", cloth);
    nodes.bind("hair", hair);
    nodes.bind("wetHair", wetHair);
    nodes.bind("lips", lips);
    nodes.bind("ouchMouth", ouchMouth);
    nodes.bind("eyesShut", eyesShut);
    nodes.bind("headTowel", headTowel);
    nodes.bind("waterDrop", waterDrop);
    nodes.bind("shampooBottle", shampooBottle);
    nodes.bind("conditionerBottle", conditionerBottle);
    nodes.bind("shampooFoam", shampooFoam);
    nodes.bind("conditionerFoam", conditionerFoam);
    nodes.bind("table", table);
    for (int i = 0; i < kToolCount; ++i)
        nodes.bind("tool", tableTools[i], i);
    nodes.bind("removerTip", removerTip);
    nodes.bind("tweezersTip", tweezersTip);
    nodes.bind("dragSoap", dragSoap);
    nodes.bind("dragTowel", dragTowel);
    nodes.bind("handShower", handShower);
    nodes.bind("dragTowel2", dragTowel2);
    nodes.bind("strawberryA", strawberryA);
    nodes.bind("strawberryB", strawberryB);
    nodes.bind("cucumberA", cucumberA);
    nodes.bind("cucumberB", cucumberB);
    nodes.bind("eyePadA", eyePadA);
    nodes.bind("eyePadB", eyePadB);
    nodes.bind("darkCircleA", darkCircleA);
    nodes.bind("darkCircleB", darkCircleB);
    nodes.bind("nextArrow", nextArrow);
    nodes.bind("backArrow", backArrow);
    nodes.bind("hairZoneLeft", hairZoneLeft);
    nodes.bind("hairZoneTop", hairZoneTop);
    nodes.bind("hairZoneRight", hairZoneRight);
    nodes.bind("openBox", openBox);
    nodes.bind("closedBox", closedBox);
    nodes.bind("finishButton", finishButton);
    for (int i = 1; i <= 8; ++i)
        pimples.push_back(nodes.get<Sprite>("pimple", i));
    nodes.bindAll("pluckHair", pluckHairs);
    for (int i = 1; i <= 12; ++i)
        toolIcons.push_back(nodes.get<Sprite>("toolIcon", i));

    finishButton->runAction(lunetta::pulse({.scaleX = 0.8f, .scaleY = 0.8f}));
    // The shampoo and the conditioner bob from where the table put them; the
    // raise below lifts them, and the bob brings them back down 50 under the rest.
    for (Sprite* bottle : {tableTool(SpaTool::Shampoo), tableTool(SpaTool::Conditioner)}) {
        const Point y0 = bottle->position();
        bottle->runAction(lunetta::forever(
            {MoveTo::create(1, {y0.x, y0.y + 15}), MoveTo::create(1, {y0.x, y0.y})}));
    }

    createParticle();
    createParticle2();
    createSteamParticle();
    createStarParticle();
    createMegicalParticle();
    for (Sprite* tool : tableTools)
        tool->setPosition(tool->position().x, tool->position().y + kToolRaise);

    nodes.add(all.last(kLateRows));
    nodes.bind("hintHand", hintHand);
    nodes.bind("face", face);
    // Soap, cream and rinse go above the face layer, newest on top, below
    // the lips, eyes and hair. A touch paints only the layer it opened, so
    // few are kept live: each live layer draws its painted parts over the
    // others every frame, where the fold draws their union once.
    paint = PaintLayers::create();
    addChild(paint, 2);
    paint->track(&maskLayers);
    paint->track(&paintLayer);
    paint->track(&rinseLayer);
    paint->setMaxTargets(4);

    stepIndex = 0;
    toolIndex = 1;
    creamColour = 0;
    TextureCache::instance().removeUnusedTextures();
    cancelIsRelease = true;
    finishScreen();
    registerOneByOne(0, false);
    runAction(lunetta::after(1, CallFunc::create(this, &SampleMasking::showBox)));
    return true;
}

void SampleMasking::createParticle() {
    showerGlow = addEmitter(handShower, showerGlowOf(w, h));
}

void SampleMasking::createParticle2() {
    rinseGlow = addEmitter(rinseShower, showerGlowOf(w, h));
}

void SampleMasking::createSteamParticle() {
    steam = addEmitter(tableTool(SpaTool::Steamer),
                       {.definition = "spa/other/steam.plist", .at = {160, 200}, .z = 5});
}

void SampleMasking::createStarParticle() {
    stars = lunetta::createStarBurst(this, {.definition = "spa/cloth_stars.plist",
                                            .position = {320, 480},
                                            .zOrder = 10,
                                            .additive = false});
    smallStars = lunetta::createStarBurst(this, {.definition = "spa/cloth_stars.plist",
                                                 .position = {320, 480},
                                                 .nodeScale = 0.2f,
                                                 .zOrder = 10});
}

void SampleMasking::createMegicalParticle() {
    magicSparkles = addEmitter(openBox, {.definition = "spa/rainbow magicals.plist",
                                         .at = {100, 100},
                                         .z = 10,
                                         .rate = 500,
                                         .life = 0.2f,
                                         .additive = false});
}

void SampleMasking::showParticle() {
    showerGlow->reset();
}

void SampleMasking::showMegicalParticle() {
    magicSparkles->reset();
}

// ---- the opening ---------------------------------------------------------

void SampleMasking::showBox() {
    closedBox->runAction(Sequence::create(
        {MoveTo::create(1, openBox->position()), DelayTime::create(0.5), FadeOut::create(0.1)}));
    openBox->runAction(Sequence::create({DelayTime::create(1.5), FadeIn::create(0.1),
                                         CallFunc::create(this, &SampleMasking::showTools)}));
}

void SampleMasking::showTools() {
    for (std::size_t i = 0; i < toolIcons.size(); ++i) {
        Sprite* icon = toolIcons[i];
        const Point at = icon->position();
        const Point up{at.x, at.y + 50};
        const Point low{at.x, 150};
        if (i == 0) {
            // The first icon stays by the box.
            icon->runAction(
                Sequence::create({FadeTo::create(0, 255), MoveTo::create(0.2, up),
                                  MoveTo::create(0.2, low), MoveTo::create(0.5, {150, 150})}));
            showMegicalParticle();
            icon->runAction(ScaleTo::create(0.5, 0.8f));
            continue;
        }
        const double d = 0.5 * static_cast<double>(i);
        const Size own = icon->contentSize();
        const Point end = i == 2 ? Point{w - own.width * 0.5f - 50 + 1000, own.height * 0.5f + 50}
                                 : Point{at.x + 1000, 150};
        Action* last =
            i == toolIcons.size() - 1 ? CallFunc::create(this, &SampleMasking::hideText) : nullptr;
        icon->runAction(
            Sequence::create({DelayTime::create(d), FadeIn::create(0.1), MoveTo::create(0.2, up),
                              MoveTo::create(0.2, low), MoveTo::create(0.5, end), last}));
        icon->runAction(lunetta::after(d, ScaleTo::create(0.5, 0.8f)));
        icon->runAction(
            lunetta::after(d, CallFunc::create(this, &SampleMasking::showMegicalParticle)));
    }
}

void SampleMasking::hideText() {
    openBox->setVisible(false);
    runAction(Sequence::create({CallFunc::create(this, &SampleMasking::showHideItems),
                                CallFunc::create(this, &SampleMasking::showGrid)}));
}

void SampleMasking::showHideItems() {
    stars->reset();
    for (Sprite* s : {body, hair, cloth, lips, face, darkCircleA, darkCircleB})
        s->setVisible(true);
    for (Sprite* s : pimples)
        s->setVisible(true);
    for (Sprite* s : pluckHairs)
        s->setVisible(true);
}

void SampleMasking::showGrid() {
    Audio::instance().playEffect("sounds/sparkle.mp3");
    Audio::instance().playEffect(kClick);
    stars->reset();
    backArrow->setVisible(true);
    nextArrow->setVisible(true);
    tableTool(SpaTool::Shampoo)->setVisible(true);
    tableTool(SpaTool::HairShower)->setVisible(true);
    while (!toolIcons.empty()) {
        toolIcons.back()->removeFromParent(true);
        toolIcons.pop_back();
    }
    resumeBlinking();
}

// ---- touches ---------------------------------------------------------------

// Every row runs for every touch, in this order.
bool SampleMasking::onTouchBegan(Touch* touch) {
    using S = SampleMasking;
    using T = SpaTool;
    // clang-format off
    static constexpr Check kDown[] = {
        {"finish button", nullptr, &S::finishButtonTouched},
        {"next arrow", nullptr, &S::nextArrowTouched},
        {"back arrow", nullptr, &S::backArrowTouched},
        {"shampoo", nullptr, &S::shampooTouched},
        {"conditioner", nullptr, &S::conditionerTouched},
        {"shampoo foam", &S::nodeShown, &S::takeFoam, {.node = &S::shampooFoam, .flag = &S::shampooRubbing}},
        {"conditioner foam", &S::nodeShown, &S::takeFoam, {.node = &S::conditionerFoam, .flag = &S::conditionerRubbing}},
        {"brush", nullptr, &S::brushTouched},
        {"rinse shower", nullptr, &S::rinseShowerTouched},
        {"shower", &S::toolTapped, &S::takeHandShower, {.tool = T::HairShower, .flag = &S::shampooRubbing}},
        {"conditioner shower", &S::toolTapped, &S::takeHandShower, {.tool = T::ConditionerShower, .flag = &S::conditionerRubbing}},
        {"soap shower", nullptr, &S::soapShowerTouched},
        {"cream shower", nullptr, &S::creamShowerTouched},
        {"towel", &S::toolTapped, &S::takeTowel, {.tool = T::Towel, .node = &S::dragTowel}},
        {"towel 2", &S::toolTapped, &S::takeTowel, {.tool = T::Towel2, .node = &S::dragTowel2}},
        {"soap", nullptr, &S::soapTouched},
        {"green cream", &S::toolTapped, &S::pickCream, {.tool = T::GreenCream, .n = 1}},
        {"apricot cream", &S::toolTapped, &S::pickCream, {.tool = T::ApricotCream, .n = 2}},
        {"pink cream", &S::toolTapped, &S::pickCream, {.tool = T::PinkCream, .n = 3}},
        {"strawberry A", nullptr, &S::pickSlice, {.node = &S::strawberryA, .flag = &S::strawberryAFree}},
        {"strawberry B", nullptr, &S::pickSlice, {.node = &S::strawberryB, .flag = &S::strawberryBFree}},
        {"cucumber A", nullptr, &S::pickSlice, {.node = &S::cucumberA, .flag = &S::cucumberAFree}},
        {"cucumber B", nullptr, &S::pickSlice, {.node = &S::cucumberB, .flag = &S::cucumberBFree}},
        {"eye pad A", nullptr, &S::pickEyePad, {.node = &S::eyePadA, .flag = &S::eyePadAFree}},
        {"eye pad B", nullptr, &S::pickEyePad, {.node = &S::eyePadB, .flag = &S::eyePadBFree}},
        {"pimple remover", &S::toolTapped, &S::takeTool, {.tool = T::PimpleRemover}},
        {"tweezers", &S::toolTapped, &S::takeTool, {.tool = T::Tweezers}},
        {"steamer", nullptr, &S::steamerTouched},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touch->location());
    return true;  // every touch is claimed, so its moves and its end arrive
}

void SampleMasking::onTouchMoved(Touch* touch) {
    using S = SampleMasking;
    // clang-format off
    static constexpr Check kMove[] = {
        {"hair", nullptr, &S::hairRubbed},
        {"rinse shower or brush", nullptr, &S::rinseOrBrushMoved},
        {"hand shower", nullptr, &S::handShowerMoved},
        {"towel", nullptr, &S::dryWith, {.node = &S::dragTowel}},
        {"towel 2", nullptr, &S::dryWith, {.node = &S::dragTowel2}},
        {"soap", nullptr, &S::soapMoved},
        {"slices", nullptr, &S::slicesMoved},
        {"eye pads", nullptr, &S::eyePadsMoved},
        {"pimple remover", nullptr, &S::pimpleRemoverMoved},
        {"tweezers", nullptr, &S::tweezersMoved},
        {"steamer", nullptr, &S::steamerMoved},
    };
    // clang-format on
    lunetta::runChecks(*this, kMove, touch->location());
}

void SampleMasking::onTouchEnded(Touch* touch) {
    using S = SampleMasking;
    // clang-format off
    static constexpr Check kUp[] = {
        {"rinsing", nullptr, &S::rinsingEnds},
        {"brush", nullptr, &S::brushReleased},
        {"brush painting", nullptr, &S::brushPaintingEnds},
        {"hand shower", nullptr, &S::handShowerReleased},
        {"towel", nullptr, &S::towelReleased},
        {"towel 2", nullptr, &S::towel2Released},
        {"rinse shower", nullptr, &S::rinseShowerReleased},
        {"soap", nullptr, &S::soapReleased},
        {"slices", nullptr, &S::slicesReleased},
        {"eye pads", nullptr, &S::eyePadsReleased},
        {"pimple remover", nullptr, &S::pimpleRemoverReleased},
        {"tweezers", nullptr, &S::tweezersReleased},
        {"rinse glow", nullptr, &S::rinseGlowStops},
        {"steamer", nullptr, &S::steamerReleased},
    };
    // clang-format on
    lunetta::runChecks(*this, kUp, touch->location());
}

bool SampleMasking::nodeShown(Point finger, CheckArg a) {
    return shown(this->*a.node, finger);
}

bool SampleMasking::toolTapped(Point finger, CheckArg a) {
    return lunetta::tapped(tableTool(a.tool), finger, kClick);
}

void SampleMasking::finishButtonTouched(Point finger, CheckArg) {
    if (lunetta::tapped(finishButton, finger, kClick)) finish();
}

void SampleMasking::nextArrowTouched(Point finger, CheckArg) {
    if (stepIndex < 7 && lunetta::tapped(nextArrow, finger, kClick)) stepForward();
}

void SampleMasking::backArrowTouched(Point finger, CheckArg) {
    if (toolIndex > 1 && lunetta::tapped(backArrow, finger, kClick)) stepBack();
}

// ---- the eyes ---------------------------------------------------------------

void SampleMasking::closeEyes() {
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
    eyesShut->setOpacity(255);
}

void SampleMasking::resumeBlinking() {
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
    eyesShut->runAction(blinkLoop());
}

// Open for about 4 s, shut for about half a second.
Action* SampleMasking::blinkLoop() const {
    return lunetta::forever(
        {FadeOut::create(0.1), DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(0.5)});
}

Point SampleMasking::inWindow(lunetta::Place fraction) const {
    return {static_cast<float>(fraction.x * w), static_cast<float>(fraction.y * h)};
}

// ---- ways out ----------------------------------------------------------------

void SampleMasking::finish() {
    lunetta::completeStation(2);
    lunetta::changeScreen(lunetta::ScreenId::Makeup);
}

void SampleMasking::onBackKey() {
    eng::log("showing startapp interstial here.....");
    // Back to the princess's own rescue: 1 the rock pet, 2 the forest, 3 the snow.
    switch (SelectionScene::charSelected) {
        case 1:
            lunetta::changeScreen(lunetta::ScreenId::RockPet);
            break;
        case 2:
            lunetta::changeScreen(lunetta::ScreenId::Forest);
            break;
        case 3:
            lunetta::changeScreen(lunetta::ScreenId::Snow);
            break;
        default:
            break;
    }
}
