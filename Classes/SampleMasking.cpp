#include "SampleMasking.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "ForestScene.h"
#include "MaskLayer.h"
#include "Motion.h"
#include "PaintLayers.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "Stations.h"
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

namespace {
constexpr const char* kClick = "sounds/click.mp3";
constexpr int kHeld = 1;  // the tag of a node the finger holds

bool held(const Node* n) {
    return n->tag() == kHeld;
}
// Shown and under the finger (no click).
bool shown(const Node* n, const Touch& touch) {
    return n->isVisible() && lunetta::hit(n, touch.location());
}

// Where the hint hand rests (the single-precision value just above 236) and
// where it points, on the face.
constexpr Point kHandRest{72, 236.00003f};
constexpr Point kHandFace{230, 520};

constexpr const char* kShowerSound = "sounds/shower.wav";
constexpr std::size_t kFoamPerZone = 31;

// The soap and cream pictures stand on the face's centre.
constexpr lunetta::Place kFaceMask{0.496094, 0.550781};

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
    for (Sprite* bottle : {tableTools[0], tableTools[2]}) {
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
        tool->setPosition(tool->position().x, tool->position().y + 50);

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
    steam = addEmitter(tableTools[17],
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
    tableTools[0]->setVisible(true);
    tableTools[1]->setVisible(true);
    while (!toolIcons.empty()) {
        toolIcons.back()->removeFromParent(true);
        toolIcons.pop_back();
    }
    resumeBlinking();
}

// ---- touches ---------------------------------------------------------------

void SampleMasking::runChecks(std::span<const Check> checks, const Touch& touch) {
    for (Check check : checks)
        (this->*check)(touch);
}

// Every check runs for every touch, in this order.
bool SampleMasking::onTouchBegan(Touch* touch) {
    static constexpr Check checks[] = {
        &SampleMasking::finishButtonTouched,       // 1
        &SampleMasking::nextArrowTouched,          // 2
        &SampleMasking::backArrowTouched,          // 3
        &SampleMasking::shampooTouched,            // 4
        &SampleMasking::conditionerTouched,        // 5
        &SampleMasking::shampooFoamTouched,        // 6
        &SampleMasking::conditionerFoamTouched,    // 7
        &SampleMasking::brushTouched,              // 8
        &SampleMasking::rinseShowerTouched,        // 9
        &SampleMasking::showerTouched,             // 10
        &SampleMasking::conditionerShowerTouched,  // 11
        &SampleMasking::soapShowerTouched,         // 12
        &SampleMasking::creamShowerTouched,        // 13
        &SampleMasking::towelTouched,              // 14
        &SampleMasking::towel2Touched,             // 15
        &SampleMasking::soapTouched,               // 16
        &SampleMasking::greenCreamTouched,         // 17
        &SampleMasking::apricotCreamTouched,       // 18
        &SampleMasking::pinkCreamTouched,          // 19
        &SampleMasking::strawberryATouched,        // 20
        &SampleMasking::strawberryBTouched,        // 21
        &SampleMasking::cucumberATouched,          // 22
        &SampleMasking::cucumberBTouched,          // 23
        &SampleMasking::eyePadATouched,            // 24
        &SampleMasking::eyePadBTouched,            // 25
        &SampleMasking::pimpleRemoverTouched,      // 26
        &SampleMasking::tweezersTouched,           // 27
        &SampleMasking::steamerTouched,            // 28
    };
    runChecks(checks, *touch);
    return true;  // every touch is claimed, so its moves and its end arrive
}

void SampleMasking::onTouchMoved(Touch* touch) {
    static constexpr Check checks[] = {
        &SampleMasking::hairRubbed,          // 1
        &SampleMasking::rinseOrBrushMoved,   // 2
        &SampleMasking::handShowerMoved,     // 3
        &SampleMasking::towelMoved,          // 4
        &SampleMasking::towel2Moved,         // 5
        &SampleMasking::soapMoved,           // 6
        &SampleMasking::slicesMoved,         // 7
        &SampleMasking::eyePadsMoved,        // 8
        &SampleMasking::pimpleRemoverMoved,  // 9
        &SampleMasking::tweezersMoved,       // 10
        &SampleMasking::steamerMoved,        // 11
    };
    runChecks(checks, *touch);
}

void SampleMasking::onTouchEnded(Touch* touch) {
    static constexpr Check checks[] = {
        &SampleMasking::rinsingEnds,            // 1
        &SampleMasking::brushReleased,          // 2
        &SampleMasking::brushPaintingEnds,      // 3
        &SampleMasking::handShowerReleased,     // 4
        &SampleMasking::towelReleased,          // 5
        &SampleMasking::towel2Released,         // 6
        &SampleMasking::rinseShowerReleased,    // 7
        &SampleMasking::soapReleased,           // 8
        &SampleMasking::slicesReleased,         // 9
        &SampleMasking::eyePadsReleased,        // 10
        &SampleMasking::pimpleRemoverReleased,  // 11
        &SampleMasking::tweezersReleased,       // 12
        &SampleMasking::rinseGlowStops,         // 13
        &SampleMasking::steamerReleased,        // 14
    };
    runChecks(checks, *touch);
}

void SampleMasking::finishButtonTouched(const Touch& touch) {
    if (lunetta::tapped(finishButton, touch.location(), kClick)) finish();
}

void SampleMasking::nextArrowTouched(const Touch& touch) {
    if (stepIndex < 7 && lunetta::tapped(nextArrow, touch.location(), kClick)) stepForward();
}

void SampleMasking::backArrowTouched(const Touch& touch) {
    if (toolIndex > 1 && lunetta::tapped(backArrow, touch.location(), kClick)) stepBack();
}

// ---- the hair wash ----------------------------------------------------------

void SampleMasking::shampooTouched(const Touch& touch) {
    Sprite* bottle = tableTools[0];
    if (held(bottle) && lunetta::tapped(bottle, touch.location(), kClick))
        pour(bottle, shampooBottle, shampooFoam, &SampleMasking::showShampoo);
}

void SampleMasking::conditionerTouched(const Touch& touch) {
    Sprite* bottle = tableTools[2];
    if (held(bottle) && lunetta::tapped(bottle, touch.location(), kClick))
        pour(bottle, conditionerBottle, conditionerFoam, &SampleMasking::showConditioner);
}

void SampleMasking::pour(Sprite* tool, Sprite* bottle, Sprite* foam,
                         void (SampleMasking::*back)()) {
    tool->stopAllActions();  // its bob ends for good
    tool->setVisible(false);
    foam->setVisible(true);
    bottle->setOpacity(255);
    bottle->runAction(Sequence::create({DelayTime::create(1), FadeOut::create(0.1)}));
    tool->runAction(lunetta::after(1, CallFunc::create(this, back)));
    lunetta::together(foam, {MoveTo::create(1, {300, 750}), ScaleTo::create(1, 0.6f)});
}

void SampleMasking::showShampoo() {
    tableTools[0]->setVisible(true);
}

void SampleMasking::showConditioner() {
    tableTools[2]->setVisible(true);
}

void SampleMasking::shampooFoamTouched(const Touch& touch) {
    if (shown(shampooFoam, touch)) takeFoam(shampooFoam, shampooRubbing);
}

void SampleMasking::conditionerFoamTouched(const Touch& touch) {
    if (shown(conditionerFoam, touch)) takeFoam(conditionerFoam, conditionerRubbing);
}

void SampleMasking::takeFoam(Sprite* foam, bool& rubbing) {
    rubbing = true;
    foam->setVisible(false);
    foam->setScale(0);
    foam->setPosition(300, 850);
    closeEyes();
}

void SampleMasking::showerTouched(const Touch& touch) {
    if (lunetta::tapped(tableTools[1], touch.location(), kClick))
        takeHandShower(tableTools[1], shampooRubbing);
}

void SampleMasking::conditionerShowerTouched(const Touch& touch) {
    if (lunetta::tapped(tableTools[3], touch.location(), kClick))
        takeHandShower(tableTools[3], conditionerRubbing);
}

void SampleMasking::takeHandShower(Sprite* tool, bool& rubbing) {
    // A glide home still running (a tap let it go twice) would hide it in the hand.
    handShower->stopAllActions();
    showerSoundId = Audio::instance().playEffect(kShowerSound, true);
    tool->setVisible(false);
    handShower->setTag(kHeld);
    handShower->setVisible(true);
    rubbing = false;
    showParticle();
}

void SampleMasking::hairRubbed(const Touch& touch) {
    if (!shampooRubbing && !conditionerRubbing) return;
    foamApplied = true;
    const Point p = touch.location();
    const char* blob =
        shampooRubbing ? "spa/other/shampoo-foam.png" : "spa/other/conditioner-foam.png";
    const std::pair<Sprite*, std::vector<Sprite*>*> zones[] = {
        {hairZoneLeft, &foamLeft}, {hairZoneTop, &foamTop}, {hairZoneRight, &foamRight}};
    for (const auto& [zone, foam] : zones) {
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

void SampleMasking::handShowerMoved(const Touch& touch) {
    if (!held(handShower)) return;
    handShower->setPosition(touch.location());
    const Rect spray = handShower->boundingBox();
    for (std::vector<Sprite*>* foam : {&foamLeft, &foamTop, &foamRight}) {
        for (std::size_t i = foam->size(); i-- > 0;) {
            Sprite* blob = (*foam)[i];
            if (!spray.intersectsRect(blob->boundingBox())) continue;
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

void SampleMasking::handShowerReleased(const Touch&) {
    if (!handShower->isVisible()) return;
    handShower->setTag(0);
    Audio::instance().stopEffect(showerSoundId);
    // Back to the table only once the bottle is back on it; poured less than
    // a second ago, the shower stays where it was dropped.
    if (tableTools[0]->isVisible()) {
        handShower->runAction(
            Sequence::create({MoveTo::create(0.5, {450, 150}),
                              CallFunc::create(this, &SampleMasking::showTableShower)}));
        eng::log("shampoo is visible");
    } else if (tableTools[2]->isVisible()) {
        handShower->runAction(
            Sequence::create({MoveTo::create(0.5, {180, 150}),
                              CallFunc::create(this, &SampleMasking::showTableShower)}));
        eng::log("conditioner is visible");
    }
    showerGlow->stop();
    ouchMouth->setVisible(false);
}

void SampleMasking::showTableShower() {
    if (tableTools[0]->isVisible()) tableTools[1]->setVisible(true);
    if (tableTools[2]->isVisible()) tableTools[3]->setVisible(true);
    handShower->setVisible(false);
}

// ---- the face painting ---------------------------------------------------------

void SampleMasking::brushTouched(const Touch& touch) {
    if (!brush || !lunetta::tapped(brush, touch.location(), kClick)) return;
    closeEyes();
    brush->setTag(kHeld);
    setMaskingParamsForCream();
    brushPainting = true;
}

void SampleMasking::rinseShowerTouched(const Touch& touch) {
    if (!lunetta::tapped(rinseShower, touch.location(), kClick)) return;
    // Grabbed again while it glides back: a new rinse, the water not restarted.
    rinsing = true;
    rinseShower->setZOrder(100);
    rinseShower->stopAllActions();
    rinseShower->setPosition(touch.location().x, 305);
    setMaskingParamsForShower();
    rinseGlow->reset();
}

void SampleMasking::soapShowerTouched(const Touch& touch) {
    if (lunetta::tapped(tableTools[7], touch.location(), kClick))
        takeRinseShower(tableTools[7], touch.location());
}

void SampleMasking::creamShowerTouched(const Touch& touch) {
    if (!lunetta::tapped(tableTools[11], touch.location(), kClick)) return;
    lips->setVisible(true);
    rinseShower->setZOrder(100);
    brushToPot();
    takeRinseShower(tableTools[11], touch.location());
}

void SampleMasking::takeRinseShower(Sprite* tool, Point finger) {
    showerSoundId = Audio::instance().playEffect(kShowerSound, true);
    tool->setVisible(false);
    rinseShower->setTag(kHeld);
    rinseShower->setVisible(true);
    rinsing = true;
    rinseShower->stopAllActions();
    rinseShower->setPosition(finger.x, 305);
    setMaskingParamsForShower();
    rinseGlow->reset();
}

void SampleMasking::soapTouched(const Touch& touch) {
    if (!lunetta::tapped(tableTools[6], touch.location(), kClick)) return;
    dragSoap->setVisible(true);
    tableTools[6]->setVisible(false);
    dragSoap->setTag(kHeld);
    closeEyes();
    setMaskingParamsForSoap();
}

void SampleMasking::greenCreamTouched(const Touch& touch) {
    pickCream(1, tableTools[8], touch);
}

void SampleMasking::apricotCreamTouched(const Touch& touch) {
    pickCream(2, tableTools[9], touch);
}

void SampleMasking::pinkCreamTouched(const Touch& touch) {
    pickCream(3, tableTools[10], touch);
}

void SampleMasking::pickCream(int colour, Sprite* pot, const Touch& touch) {
    if (!lunetta::tapped(pot, touch.location(), kClick)) return;
    creamColour = colour;
    showBrush(touch.location());
}

void SampleMasking::rinseOrBrushMoved(const Touch& touch) {
    const Point p = touch.location();
    if (rinsing && !brushPainting) {
        rinseShower->setPosition(p);
        if (rinseLayer) {
            rinseLayer->maskSprite()->setPosition(
                rinseShower->convertToWorldSpace(showerNozzle->position()));
            rinseLayer->reDrawMask();
        }
        // The water washes a slice off the eye, back to its plate.
        const std::tuple<Sprite*, lunetta::Place, bool*> slices[] = {
            {strawberryA, kSliceA, &strawberryAFree},
            {strawberryB, kWashedB, &strawberryBFree},
            {cucumberB, kWashedB, &cucumberBFree},
            {cucumberA, kSliceA, &cucumberAFree}};
        for (const auto& [slice, plate, free] : slices) {
            if (!slice->isVisible() ||
                !rinseShower->boundingBox().intersectsRect(slice->boundingBox()))
                continue;
            resumeBlinking();
            slice->setPosition(inWindow(plate));
            slice->setScale(0.7f);
            *free = true;
        }
    } else if (brushPainting && !rinsing && brush && held(brush)) {
        brush->setPosition(p);
        if (paintLayer) {
            paintLayer->maskSprite()->setPosition(p.x - 60, p.y + 120);
            paintLayer->reDrawMask();
        }
    }
}

void SampleMasking::soapMoved(const Touch& touch) {
    if (!held(dragSoap)) return;
    const Point p = touch.location();
    dragSoap->setPosition(p.x, p.y + 20);
    if (paintLayer) {
        paintLayer->maskSprite()->setPosition(p.x, p.y + 30);
        paintLayer->reDrawMask();
    }
}

void SampleMasking::rinsingEnds(const Touch&) {
    rinsing = false;
}

void SampleMasking::brushReleased(const Touch&) {
    if (!brush || !held(brush)) return;
    brush->setTag(0);
    brushToPot();
}

void SampleMasking::brushToPot() {
    if (!brush) return;
    if (tableTools[9]->isVisible())
        brush->setPosition(tableTools[9]->position());
    else if (tableTools[8]->isVisible() || tableTools[10]->isVisible())
        brush->setPosition(tableTools[8]->position());
}

void SampleMasking::brushPaintingEnds(const Touch&) {
    if (!brushPainting) return;
    // The eyes open again unless a pair of slices lies on them (or is missing).
    if ((cucumberAFree && cucumberBFree && cucumberA->isVisible() && cucumberB->isVisible()) ||
        (strawberryAFree && strawberryBFree && strawberryA->isVisible() &&
         strawberryB->isVisible()))
        resumeBlinking();
    brushPainting = false;
}

void SampleMasking::rinseShowerReleased(const Touch&) {
    if (!rinseShower->isVisible()) return;
    Audio::instance().stopEffect(showerSoundId);
    ouchMouth->setVisible(false);
    const auto glideTo = [this](Point to) {
        rinseShower->runAction(Sequence::create(
            {MoveTo::create(0.5, to), CallFunc::create(this, &SampleMasking::showTableShower3)}));
    };
    if (tableTools[12]->isVisible())
        glideTo({130, 150});
    else if (tableTools[6]->isVisible())
        glideTo({430, 150});
    if (creamPotShown()) glideTo({130, 150});
    showerGlow->stop();
}

void SampleMasking::showTableShower3() {
    if (creamPotShown()) {
        tableTools[11]->setVisible(true);
        rinseShower->setVisible(false);
    } else if (tableTools[12]->isVisible()) {
        tableTools[11]->setVisible(true);
        rinseShower->setVisible(false);
    } else if (tableTools[6]->isVisible()) {
        tableTools[7]->setVisible(true);
        rinseShower->setVisible(false);
    } else if (!stepLays(7) && !stepLays(11)) {
        // The step changed during the glide to one without a shower: it ends
        // hidden, like the step's other tools.
        rinseShower->setVisible(false);
    }
    resumeBlinking();
}

bool SampleMasking::creamPotShown() const {
    return tableTools[9]->isVisible() || tableTools[10]->isVisible() || tableTools[8]->isVisible();
}

void SampleMasking::soapReleased(const Touch&) {
    if (!held(dragSoap)) return;
    dragSoap->setTag(0);
    dragSoap->setVisible(false);
    dragSoap->setPosition(static_cast<float>(0.5 * w), tableTools[6]->contentSize().height);
    tableTools[6]->setVisible(true);
    resumeBlinking();
}

void SampleMasking::rinseGlowStops(const Touch&) {
    rinseGlow->stop();
}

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
    if (MaskLayer* layer = openMaskLayer(hiddenFace, stamp, faceLayer)) rinseLayer = layer;
}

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

void SampleMasking::strawberryATouched(const Touch& touch) {
    pickSlice(strawberryA, strawberryAFree, touch);
}

void SampleMasking::strawberryBTouched(const Touch& touch) {
    pickSlice(strawberryB, strawberryBFree, touch);
}

void SampleMasking::cucumberATouched(const Touch& touch) {
    pickSlice(cucumberA, cucumberAFree, touch);
}

void SampleMasking::cucumberBTouched(const Touch& touch) {
    pickSlice(cucumberB, cucumberBFree, touch);
}

void SampleMasking::pickSlice(Sprite* slice, bool free, const Touch& touch) {
    if (!free || !lunetta::tapped(slice, touch.location(), kClick)) return;
    slice->setTag(kHeld);
    closeEyes();
    slice->setScale(1);
}

void SampleMasking::slicesMoved(const Touch& touch) {
    const Point left = inWindow(kLeftEye), right = inWindow(kRightEye);
    // An eye takes a slice that covers it unless the slice's partner already does.
    const auto settles = [](Sprite* slice, Sprite* partner, Point eye) {
        return slice->boundingBox().containsPoint(eye) &&
               !partner->boundingBox().containsPoint(eye);
    };
    const auto settle = [this](Sprite* slice, bool& free, lunetta::Place on) {
        slice->setTag(0);
        slice->runAction(MoveTo::create(0.5, inWindow(on)));
        free = false;
    };
    struct Slice {
        Sprite* slice;
        Sprite* partner;
        bool* free;
        // The eyes it fits, in the order tried, and where it settles on each.
        Point first, second;
        lunetta::Place onFirst, onSecond;
        bool either;
    };
    const Slice slices[] = {
        {strawberryB, strawberryA, &strawberryBFree, right, {}, kStrawberryOnRight, {}, false},
        {strawberryA, strawberryB, &strawberryAFree, left, {}, kStrawberryOnLeft, {}, false},
        {cucumberA, cucumberB, &cucumberAFree, left, right, kCucumberOnLeft, kCucumberOnRight,
         true},
        {cucumberB, cucumberA, &cucumberBFree, right, left, kCucumberOnRight, kCucumberOnLeft,
         true},
    };
    for (const Slice& s : slices) {
        if (!held(s.slice) || !*s.free) continue;
        s.slice->setPosition(touch.location());
        if (settles(s.slice, s.partner, s.first))
            settle(s.slice, *s.free, s.onFirst);
        else if (s.either && settles(s.slice, s.partner, s.second))
            settle(s.slice, *s.free, s.onSecond);
    }
}

void SampleMasking::slicesReleased(const Touch&) {
    const std::tuple<Sprite*, bool, lunetta::Place> slices[] = {
        {strawberryA, strawberryAFree && strawberryBFree, kSliceA},
        {strawberryB, strawberryAFree && strawberryBFree, kMissedStrawberryB},
        {cucumberA, cucumberAFree && cucumberBFree, kSliceA},
        {cucumberB, cucumberAFree && cucumberBFree, kCucumberB}};
    for (const auto& [slice, pairFree, plate] : slices) {
        if (!slice->isVisible()) continue;
        if (pairFree) resumeBlinking();
        // One that did not reach an eye goes back to its plate.
        if (held(slice)) {
            slice->setPosition(inWindow(plate));
            slice->setScale(0.7f);
        }
        slice->setTag(0);
    }
}

// ---- the towels ----------------------------------------------------------------

void SampleMasking::towelTouched(const Touch& touch) {
    takeTowel(tableTools[4], dragTowel, touch);
}

void SampleMasking::towel2Touched(const Touch& touch) {
    takeTowel(tableTools[18], dragTowel2, touch);
}

void SampleMasking::takeTowel(Sprite* tool, Sprite* towel, const Touch& touch) {
    if (!lunetta::tapped(tool, touch.location(), kClick)) return;
    towel->stopAllActions();  // as the hand shower: no late glide hides it in the hand
    tool->setVisible(false);
    towel->setTag(kHeld);
    towel->setVisible(true);
    closeEyes();
}

void SampleMasking::towelMoved(const Touch& touch) {
    dryWith(dragTowel, touch);
}

void SampleMasking::towel2Moved(const Touch& touch) {
    dryWith(dragTowel2, touch);
}

void SampleMasking::dryWith(Sprite* towel, const Touch& touch) {
    if (!held(towel)) return;
    towel->setPosition(touch.location());
    if (!towel->boundingBox().intersectsRect(waterDrop->boundingBox())) return;
    eng::log("collision");
    // Down to exactly 0, whatever the steam's fade left.
    if (waterDrop->opacity() > 0)
        waterDrop->setOpacity(static_cast<std::uint8_t>(std::max(0, waterDrop->opacity() - 5)));
}

void SampleMasking::towelReleased(const Touch&) {
    returnTowel(dragTowel, {140, dragTowel->contentSize().height * 0.5f - 30});
}

void SampleMasking::towel2Released(const Touch&) {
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
        tableTools[4]->setVisible(stepLays(4));
        dragTowel->setVisible(false);
    }
    if (dragTowel2->isVisible()) {
        tableTools[18]->setVisible(stepLays(18));
        dragTowel2->setVisible(false);
    }
}

// ---- the eye pads -----------------------------------------------------------------

void SampleMasking::eyePadATouched(const Touch& touch) {
    pickEyePad(eyePadA, eyePadAFree, touch);
}

void SampleMasking::eyePadBTouched(const Touch& touch) {
    pickEyePad(eyePadB, eyePadBFree, touch);
}

void SampleMasking::pickEyePad(Sprite* pad, bool free, const Touch& touch) {
    if (!free || !lunetta::tapped(pad, touch.location(), kClick)) return;
    pad->setTag(kHeld);
    pad->setScale(1);
}

void SampleMasking::eyePadsMoved(const Touch& touch) {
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
        p.pad->setPosition(touch.location());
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

void SampleMasking::eyePadsReleased(const Touch&) {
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

void SampleMasking::pimpleRemoverTouched(const Touch& touch) {
    takeTool(15, touch);
}

void SampleMasking::tweezersTouched(const Touch& touch) {
    takeTool(16, touch);
}

void SampleMasking::steamerTouched(const Touch& touch) {
    if (!lunetta::tapped(tableTools[17], touch.location(), kClick)) return;
    tableTools[17]->stopAllActions();  // taken while it glides back: the finger has it
    tableTools[17]->setTag(kHeld);
    steam->reset();
    closeEyes();
    waterDrop->runAction(FadeIn::create(5));
}

void SampleMasking::takeTool(int index, const Touch& touch) {
    if (!lunetta::tapped(tableTools[index], touch.location(), kClick)) return;
    tableTools[index]->stopAllActions();  // taken while it glides back: the finger has it
    tableTools[index]->setTag(kHeld);
}

// Held and on the table's step: one a step change hid while a finger held
// it does nothing until its step is back.
bool SampleMasking::inHand(int index) const {
    return held(tableTools[index]) && tableTools[index]->isVisible();
}

void SampleMasking::pimpleRemoverMoved(const Touch& touch) {
    if (!inHand(15)) return;
    Sprite* remover = tableTools[15];
    remover->setPosition(touch.location());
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

void SampleMasking::tweezersMoved(const Touch& touch) {
    if (!inHand(16)) return;
    Sprite* tweezers = tableTools[16];
    tweezers->setPosition(touch.location());
    const Rect tip = tweezersTip->boundingBox();
    for (Sprite* hair : pluckHairs) {
        // A hair that has fallen and faded is gone: nothing is there to pluck.
        if (!hair->isVisible() || hair->opacity() == 0) continue;
        const Point at = hair->parent()->convertToWorldSpace(hair->position());
        if (!tip.containsPoint(tweezers->convertToNodeSpace(at))) continue;
        Audio::instance().playEffect("sounds/tweezer.wav");
        // Plucked again on its way down, it falls anew from where it is.
        hair->stopAllActions();
        hair->runAction(
            Sequence::create({MoveTo::create(3, {hair->position().x, 250}), FadeOut::create(0.1)}));
        tweezers->runAction(Animation("pluker%d.png", 2, 0.5f));
        wince();
    }
}

void SampleMasking::steamerMoved(const Touch& touch) {
    if (inHand(17)) tableTools[17]->setPosition(touch.location());  // the steam goes with it
}

void SampleMasking::pimpleRemoverReleased(const Touch&) {
    Sprite* remover = tableTools[15];
    if (!remover->isVisible()) return;
    remover->setTag(0);
    remover->runAction(MoveTo::create(
        1, {static_cast<float>(0.5 * w + 40), remover->contentSize().height * 0.5f + 50}));
}

void SampleMasking::tweezersReleased(const Touch&) {
    Sprite* tweezers = tableTools[16];
    if (!tweezers->isVisible()) return;
    tweezers->stopAllActions();  // the pluck ends on the frame it shows
    tweezers->setTag(0);
    const Size own = tweezers->contentSize();
    tweezers->runAction(MoveTo::create(1, {w - own.width * 0.5f - 50, own.height * 0.5f + 50}));
}

// Every touch up of step 7 sends the steamer to its rest, 50 below where
// the table first put it, and leaves the eyes open without blinking.
void SampleMasking::steamerReleased(const Touch&) {
    Sprite* steamer = tableTools[17];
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

// ---- the steps -------------------------------------------------------------

// Every step, by its number: what entering it does, from the step before
// (forward) or the one after (back), then what it lays on the table once
// every tool is hidden. Forward and back read the same row.
// clang-format off
const SampleMasking::Step SampleMasking::kSteps[8] = {
    // 0: the shampoo; reached forward only from the opening.
    {.enterForward = nullptr, .enterBack = &SampleMasking::backToShampoo,
     .forward = {false, 0, {}, 0}, .back = {false, 2, {1, 0}, 0}},
    // 1: the conditioner.
    {.enterForward = &SampleMasking::intoConditioner, .enterBack = &SampleMasking::backToConditioner,
     .forward = {false, 2, {2, 3}, 0}, .back = {true, 2, {3, 2}, 0}},
    // 2: the towel and the soap.
    {.enterForward = &SampleMasking::intoSoap, .enterBack = &SampleMasking::backToSoap,
     .forward = {false, 4, {4, 5, 6, 7}, 0}, .back = {true, 4, {7, 6, 5, 4}, 0}},
    // 3: the apricot mask.
    {.enterForward = &SampleMasking::intoApricotMask, .enterBack = &SampleMasking::backToApricotMask,
     .forward = {true, 2, {9, 11}, 2}, .back = {true, 2, {9, 11}, 2}},
    // 4: the green mask and the cucumbers.
    {.enterForward = &SampleMasking::intoCucumberMask, .enterBack = &SampleMasking::backToCucumberMask,
     .forward = {true, 3, {8, 11, 13}, 1}, .back = {true, 3, {8, 11, 13}, 1}},
    // 5: the pink mask and the strawberries.
    {.enterForward = &SampleMasking::intoStrawberryMask, .enterBack = &SampleMasking::backToStrawberryMask,
     .forward = {true, 3, {10, 11, 12}, 3}, .back = {true, 3, {10, 11, 12}, 3}},
    // 6: the eye pads, the pimple remover and the tweezers.
    {.enterForward = &SampleMasking::intoBlemishes, .enterBack = &SampleMasking::backToBlemishes,
     .forward = {true, 3, {14, 15, 16}, 0}, .back = {false, 3, {16, 15, 14}, 0}},
    // 7: the steamer and the towel; reached only forward.
    {.enterForward = &SampleMasking::intoSteam, .enterBack = nullptr,
     .forward = {false, 2, {17, 18}, 0}, .back = {false, 0, {}, 0}},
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

void SampleMasking::backToApricotMask() {
    cucumberA->setVisible(false);
    cucumberB->setVisible(false);
    waterDrop->setOpacity(0);
    hair->setVisible(false);
    wetHair->setOpacity(0);
    headTowel->setVisible(true);
    lips->setVisible(true);
    ouchMouth->setVisible(false);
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

bool SampleMasking::stepLays(int tool) const {
    const Step& step = kSteps[stepIndex];
    for (const StepTurn* turn : {&step.forward, &step.back}) {
        const int* end = turn->tools + turn->count;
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
        toolIndex = turn.tools[i];
        tableTools[toolIndex]->setVisible(true);
        if (turn.cream == 0 || i == 0) eng::log("index  %d true", toolIndex);
    }
    if (turn.cream != 0) {
        creamColour = turn.cream;
        showBrush(tableTools[turn.tools[0]]->position());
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
    cucumberA->setPosition(inWindow(kSliceA));
    cucumberB->setPosition(inWindow(kCucumberB));
    for (Sprite* s : {cucumberA, cucumberB}) {
        s->setScale(0.7f);
        s->setVisible(true);
    }
    cucumberAFree = cucumberBFree = true;
}

void SampleMasking::layStrawberries() {
    strawberryA->setPosition(inWindow(kSliceA));
    strawberryB->setPosition(inWindow(kStrawberryB));
    for (Sprite* s : {strawberryA, strawberryB}) {
        s->setScale(0.7f);
        s->setVisible(true);
    }
    strawberryAFree = strawberryBFree = true;
}

void SampleMasking::showBrush(Point point) {
    if (creamColour < 1 || creamColour > 3) return;
    if (brush) brush->removeFromParent(true);
    char image[32];
    std::snprintf(image, sizeof image, "spa/other/%d.png", creamColour);
    brush = Sprite::create(image);
    brush->setPosition(point);
    brush->setAnchorPoint({0.6f, 0.2f});
    brush->setTag(kHeld);
    brush->setFlippedY(true);
    addChild(brush, 6);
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
