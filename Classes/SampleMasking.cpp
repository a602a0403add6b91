/*
 * Builds the spa screen from tables of rows, plays its opening and hands touches on to the step
 * handlers. init() fills in the chosen princess's pictures, then makes the nodes in a fixed order:
 * most of the layout, the emitters, the raise of the table's tools, and last the late rows. The
 * opening is a chain of timed callbacks that runs from showBox() through showTools() and
 * hideText() to showGrid(), which puts out the first tools. From then on each touch phase runs its
 * own list of checks, and all these handlers share the same nodes, tools and step counters. The
 * screen is left through finish() or the back key.
 */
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
    // Only the two hair pictures have a place for each princess. The lips, mouth, shut eyes and
    // face use the places written in the shared layout rows.
    lunetta::Place hairAt, wetHairAt;
};
// clang-format off
constexpr Princess kPrincesses[3] = {
    {"spa/model 1/hair.png", "spa/model 1/wet-hair.png", "spa/model 1/lips.png", "spa/model 1/och.png", "spa/model 1/1.png", "spa/model 1/eyes-shut.png", {0.494921, 0.553125}, {0.498178, 0.496437}},
    {"spa/model2/hair.png", "spa/model2/wet2.png", "spa/model2/lips.png", "spa/model2/och.png", "spa/model2/2.png", "spa/model2/eyes-shut.png", {0.485807, 0.493555}, {0.489063, 0.491554}},
    {"spa/model3/hair.png", "spa/model3/wet3.png", "spa/model3/lips.png", "spa/model3/och.png", "spa/model3/3.png", "spa/model3/eyes-shut.png", {0.427213, 0.54043}, {0.487761, 0.494484}},
};
// clang-format on

// What the finger takes from each place on the table, in SpaTool's order.
// clang-format off
constexpr lunetta::ToolRow kTools[] = {
    {.node = "tool", .index = 0},
    {.node = "handShower", .icon = "tool", .heldSound = kShowerSound, .heldTag = kHeld, .iconIndex = 1},
    {.node = "tool", .index = 2},
    {.node = "handShower", .icon = "tool", .heldSound = kShowerSound, .heldTag = kHeld, .iconIndex = 3},
    {.node = "dragTowel", .icon = "tool", .heldTag = kHeld, .iconIndex = 4},
    {.node = "tool", .index = 5},
    {.node = "dragSoap", .icon = "tool", .heldTag = kHeld, .iconIndex = 6},
    {.node = "rinseShower", .icon = "tool", .heldSound = kShowerSound, .iconIndex = 7},
    {.node = "tool", .index = 8},
    {.node = "tool", .index = 9},
    {.node = "tool", .index = 10},
    {.node = "rinseShower", .icon = "tool", .heldSound = kShowerSound, .iconIndex = 11},
    {.node = "tool", .index = 12},
    {.node = "tool", .index = 13},
    {.node = "tool", .index = 14},
    {.node = "tool", .index = 15, .heldTag = kHeld},
    {.node = "tool", .index = 16, .heldTag = kHeld},
    {.node = "tool", .index = 17, .heldTag = kHeld},
    {.node = "dragTowel2", .icon = "tool", .heldTag = kHeld, .iconIndex = 18},
};
// init() puts row i into tools.all[i], so a row's position is its identity. The assert catches a
// missing row but not two swapped ones. Where a row has an icon, the finger moves one node while
// another lies on the table: row 1 drags "handShower" and has tool 1 as its icon.
static_assert(std::size(kTools) == static_cast<std::size_t>(SpaTool::Count));

// The slices and the eye pads, in SpaPiece's order.
constexpr lunetta::ToolRow kPieces[] = {
    {.node = "strawberryA", .heldTag = kHeld},
    {.node = "strawberryB", .heldTag = kHeld},
    {.node = "cucumberA", .heldTag = kHeld},
    {.node = "cucumberB", .heldTag = kHeld},
    {.node = "eyePadA", .heldTag = kHeld},
    {.node = "eyePadB", .heldTag = kHeld},
};
// As with the tools, only the count is checked here, so a new piece must also stand at its own
// enum position.
static_assert(std::size(kPieces) == static_cast<std::size_t>(SpaPiece::Count));
// clang-format on

// What the emitters change of their definitions.
constexpr lunetta::Emission kShowerGlow{.rate = 2000,
                                        .radialAccel = 50,
                                        .gravity = eng::Point{0, -200},
                                        .positionVariance = eng::Point{8, 25},
                                        .additive = false};
// Used by "stars" alone; "smallStars" loads the same particle file and keeps that file's blending.
constexpr lunetta::Emission kBigStars{.additive = false};
// 500 particles a second living 0.2 s each average about 100 alive at a time, before any variance
// or cap in the definition.
constexpr lunetta::Emission kMagicSparkles{.rate = 500, .life = 0.2f, .additive = false};

}  // namespace

// The order of the rows matters. A row that names a parent, or borrows another node's size through
// ownOf, stands after that node: tool 3 takes its size from tool 1, and "removerTip" hangs on tool
// 15. init() splits off the last kLateRows rows by count alone, so a row appended at the very end
// would become a late one. The loops in init() also expect pimples 1 to 8 and tool icons 1 to 12.
// The table is static, so the returned span stays valid.
std::span<const lunetta::NodeRow> SampleMasking::everyPrincess() {
    using lunetta::Shape;
    using lunetta::Units;
    // clang-format off
    // Rows with an empty image take the princess's picture (layout()). Table
    // tools are rows "tool" 0 to 18; their y is raised by 50 once the emitters exist.
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "faceLayer", .into = lunetta::into<&SampleMasking::faceLayer>, .shape = Shape::Layer, .units = Units::Design, .z = 2},
        {.name = "background", .into = lunetta::into<&SampleMasking::background>, .image = "spa/bg.png", .parent = "faceLayer", .at = {0.5, 0.5}, .scale = 1.2f},
        {.name = "hiddenFace", .into = lunetta::into<&SampleMasking::hiddenFace>, .image = "spa/face.png", .parent = "faceLayer", .at = {0.906771, 0.490625}, .anchor = {1, 0.5f}, .z = 2, .visible = false},
        {.name = "rinseShower", .into = lunetta::into<&SampleMasking::rinseShower>, .image = "spa/other/shower.png", .at = {430, 650}, .units = Units::Design, .anchor = {0.5f, 0.75f}, .z = 5, .visible = false, .tag = kHeld},
        {.name = "showerNozzle", .into = lunetta::into<&SampleMasking::showerNozzle>, .image = "spa/shower2.png", .parent = "rinseShower", .at = {60, 900}, .units = Units::Design, .opacity = 0, .visible = false, .scale = 0.5f},
        {.name = "body", .into = lunetta::into<&SampleMasking::body>, .image = "spa/Spa-princess-body1.png", .parent = "faceLayer", .at = {0.5, 0.398633}, .visible = false},
        {.name = "cloth", .into = lunetta::into<&SampleMasking::cloth>, .image = "spa/Spa-princess-body1 2.png", .parent = "faceLayer", .at = {0.504948, 0.262305}, .visible = false},
        {.name = "hair", .into = lunetta::into<&SampleMasking::hair>, .z = 4, .visible = false},
        {.name = "wetHair", .into = lunetta::into<&SampleMasking::wetHair>, .z = 4, .opacity = 0},
        {.name = "lips", .into = lunetta::into<&SampleMasking::lips>, .at = {0.494792, 0.471809}, .z = 3, .visible = false},
        {.name = "ouchMouth", .into = lunetta::into<&SampleMasking::ouchMouth>, .at = {0.494792, 0.471809}, .z = 3, .visible = false},
        {.name = "eyesShut", .into = lunetta::into<&SampleMasking::eyesShut>, .at = {0.492448, 0.574284}, .z = 3, .opacity = 0},
        {.name = "headTowel", .into = lunetta::into<&SampleMasking::headTowel>, .image = "spa/head-towel.png", .at = {0.486458, 0.742383}, .z = 4, .visible = false},
        {.name = "waterDrop", .into = lunetta::into<&SampleMasking::waterDrop>, .image = "spa/other/water-drop.png", .at = {0.479167, 0.561523}, .z = 3, .opacity = 0},
        {.name = "shampooBottle", .into = lunetta::into<&SampleMasking::shampooBottle>, .image = "spa/other/shampoo.png", .at = {400, 800}, .units = Units::Design, .z = 5, .opacity = 0},
        {.name = "conditionerBottle", .into = lunetta::into<&SampleMasking::conditionerBottle>, .image = "spa/other/condtioner.png", .at = {400, 800}, .units = Units::Design, .z = 5, .opacity = 0},
        {.name = "shampooFoam", .into = lunetta::into<&SampleMasking::shampooFoam>, .image = "spa/other/shampoo-foam.png", .at = {300, 850}, .units = Units::Design, .z = 5, .visible = false, .scale = 0},
        {.name = "conditionerFoam", .into = lunetta::into<&SampleMasking::conditionerFoam>, .image = "spa/other/conditioner-foam.png", .at = {300, 850}, .units = Units::Design, .z = 5, .visible = false, .scale = 0},
        {.name = "table", .into = lunetta::into<&SampleMasking::table>, .image = "spa/tabel.png", .at = {0.5, 0}, .own = {0, 0.5f}, .z = 5},
        {.name = "tool", .index = 0, .image = "spa/other/table tool/shampoo.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .offset = {0, -50}, .z = 5, .visible = false, .tag = kHeld},
        {.name = "tool", .index = 1, .image = "spa/other/table tool/shower.png", .at = {0.702292, 0}, .own = {0, 0.5f}, .offset = {0, -15}, .z = 5, .visible = false},
        {.name = "tool", .index = 2, .image = "spa/other/table tool/conditioner.png", .at = {0.722292, 0}, .own = {0, 0.5f}, .offset = {0, -70}, .z = 5, .visible = false, .tag = kHeld},
        {.name = "tool", .index = 3, .image = "spa/other/table tool/shower.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
        {.name = "tool", .index = 4, .image = "spa/other/table tool/towel.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
        {.name = "tool", .index = 5, .image = "spa/other/table tool/soap-stand.png", .at = {0.5, 0}, .own = {0, 1}, .offset = {0, -30}, .z = 5, .visible = false},
        {.name = "tool", .index = 6, .image = "spa/other/table tool/soap.png", .at = {0.5, 0}, .own = {0, 1}, .z = 5, .visible = false},
        {.name = "tool", .index = 7, .image = "spa/other/table tool/shower.png", .at = {0.802292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
        {.name = "dragSoap", .into = lunetta::into<&SampleMasking::dragSoap>, .image = "spa/other/table tool/soap.png", .at = {0.5, 0}, .own = {0, 1}, .ownOf = "tool", .ownOfIndex = 6, .z = 5, .visible = false},
        {.name = "dragTowel", .into = lunetta::into<&SampleMasking::dragTowel>, .image = "spa/other/towel.png", .units = Units::Design, .own = {0, 0.5f}, .offset = {140, -30}, .anchor = {0.5f, 0.8f}, .z = 5, .visible = false},
        {.name = "handShower", .into = lunetta::into<&SampleMasking::handShower>, .image = "spa/other/shower.png", .at = {450, 150}, .units = Units::Design, .anchor = {0.5f, 0.75f}, .z = 6, .visible = false},
        {.name = "tool", .index = 8, .image = "spa/other/table tool/green-cream.png", .at = {0.502292, 0}, .own = {0, 0.5f}, .offset = {0, -20}, .z = 5, .visible = false},
        {.name = "tool", .index = 9, .image = "spa/other/table tool/apricot-cream.png", .at = {0.762292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 8, .offset = {0, -20}, .z = 5, .visible = false},
        {.name = "tool", .index = 10, .image = "spa/other/table tool/pink-cream.png", .at = {0.502292, 0}, .own = {0, 0.5f}, .offset = {0, -20}, .z = 5, .visible = false},
        {.name = "tool", .index = 12, .image = "spa/plate.png", .at = {0.832292, 0}, .own = {0, 0.5f}, .offset = {0, -40}, .z = 5, .visible = false},
        {.name = "tool", .index = 13, .image = "spa/plate.png", .at = {0.832292, 0}, .own = {0, 0.5f}, .offset = {0, -40}, .z = 5, .visible = false},
        {.name = "tool", .index = 11, .image = "spa/other/table tool/shower.png", .at = {0.212292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 1, .offset = {0, -25}, .z = 5, .visible = false},
        {.name = "tool", .index = 14, .image = "spa/plate.png", .at = {0.182292, 0}, .own = {0, 0.5f}, .ownOf = "tool", .ownOfIndex = 13, .offset = {0, -40}, .z = 5, .visible = false},
        {.name = "tool", .index = 15, .image = "spa/other/table tool/pimple-remover.png", .at = {0.5, 0}, .own = {0, 0.5f}, .offset = {40, 0}, .z = 5, .visible = false, .scale = 0.7f},
        {.name = "removerTip", .into = lunetta::into<&SampleMasking::removerTip>, .image = "spa/other/pimple.png", .parent = "tool", .parentIndex = 15, .at = {0.011719, 0.055208}, .z = 5, .visible = false},
        {.name = "tool", .index = 16, .shape = Shape::Frame, .atlas = "spa/other/table tool/wahid.plist", .image = "pluker1.png", .at = {1, 0}, .own = {-0.5f, 0.5f}, .offset = {-50, 0}, .z = 5, .visible = false},
        {.name = "tweezersTip", .into = lunetta::into<&SampleMasking::tweezersTip>, .image = "spa/other/pimple.png", .parent = "tool", .parentIndex = 16, .at = {0, 40}, .units = Units::Design, .z = 3, .visible = false},
        {.name = "tool", .index = 17, .image = "spa/other/steamer.png", .at = {0.202292, 0}, .own = {0, 0.5f}, .offset = {50, 10}, .z = 5, .visible = false},
        {.name = "tool", .index = 18, .image = "spa/other/table tool/towel.png", .at = {0.742292, 0}, .own = {0, 0.5f}, .offset = {0, -25}, .z = 6, .visible = false},
        {.name = "dragTowel2", .into = lunetta::into<&SampleMasking::dragTowel2>, .image = "spa/other/towel.png", .units = Units::Design, .own = {0, 0.5f}, .offset = {440, -30}, .anchor = {0.5f, 0.8f}, .z = 5, .visible = false},
        {.name = "strawberryA", .into = lunetta::into<&SampleMasking::strawberryA>, .image = "spa/other/stabery.png", .at = kSliceA, .z = 5, .visible = false, .scale = 0.7f, .flipX = true},
        {.name = "strawberryB", .into = lunetta::into<&SampleMasking::strawberryB>, .image = "spa/other/stabery.png", .at = kCucumberB, .z = 5, .visible = false, .scale = 0.7f},
        {.name = "cucumberA", .into = lunetta::into<&SampleMasking::cucumberA>, .image = "spa/other/cucamber.png", .at = kSliceA, .z = 5, .visible = false, .scale = 0.7f},
        {.name = "cucumberB", .into = lunetta::into<&SampleMasking::cucumberB>, .image = "spa/other/cucamber.png", .at = kCucumberB, .z = 5, .visible = false, .scale = 0.7f},
        {.name = "eyePadA", .into = lunetta::into<&SampleMasking::eyePadA>, .image = "spa/tools/for-eye-dirt.png", .at = kEyePadA, .z = 6, .visible = false, .scale = 0.7f},
        {.name = "eyePadB", .into = lunetta::into<&SampleMasking::eyePadB>, .image = "spa/tools/for-eye-dirt-s.png", .at = kEyePadB, .z = 6, .visible = false, .scale = 0.7f},
        {.name = "darkCircleA", .into = lunetta::into<&SampleMasking::darkCircleA>, .image = "spa/other/dark-circle-1.png", .at = {0.38724, 0.551562}, .z = 3, .opacity = 175, .visible = false},
        {.name = "darkCircleB", .into = lunetta::into<&SampleMasking::darkCircleB>, .image = "spa/other/dark-circle-2.png", .at = {0.590885, 0.551628}, .z = 3, .opacity = 175, .visible = false, .rotation = -5},
        {.name = "nextArrow", .into = lunetta::into<&SampleMasking::nextArrow>, .image = "spa/next.png", .at = {0.959635, 0.244141}, .z = 6, .visible = false},
        {.name = "backArrow", .into = lunetta::into<&SampleMasking::backArrow>, .image = "spa/next.png", .at = {0.039062, 0.244141}, .z = 6, .visible = false, .flipX = true},
        {.name = "hairZoneLeft", .into = lunetta::into<&SampleMasking::hairZoneLeft>, .shape = Shape::Rect, .size = {100, 430}, .at = {0.323438, 0.536784}, .z = 13, .visible = false},
        {.name = "hairZoneTop", .into = lunetta::into<&SampleMasking::hairZoneTop>, .shape = Shape::Rect, .size = {380, 120}, .at = {0.514844, 0.780807}, .z = 13, .visible = false},
        {.name = "hairZoneRight", .into = lunetta::into<&SampleMasking::hairZoneRight>, .shape = Shape::Rect, .size = {100, 430}, .at = {0.714323, 0.523828}, .z = 13, .visible = false},
        {.name = "openBox", .into = lunetta::into<&SampleMasking::openBox>, .image = "spa/box.png", .at = {0.136719, 0.187005}, .z = 5, .opacity = 0},
        {.name = "closedBox", .into = lunetta::into<&SampleMasking::closedBox>, .image = "spa/box-close.png", .at = {0.136719, -0.166536}, .to = {0.136719, 0.187005}, .z = 5},
        {.name = "finishButton", .into = lunetta::into<&SampleMasking::finishButton>, .image = "spa/grid/next.png", .at = {1, 0}, .own = {-0.5f, 0}, .offset = {0, 800}, .z = 10, .visible = false},
        {.name = "pimple", .index = 1, .image = "spa/other/pimple.png", .at = {0.609635, 0.521549}, .z = 3, .visible = false, .scale = 0.7f, .tag = 1},
        {.name = "pimple", .index = 2, .image = "spa/other/pimple.png", .at = {0.421355, 0.517188}, .z = 3, .visible = false, .scale = 0.7f, .tag = 2},
        {.name = "pimple", .index = 3, .image = "spa/other/pimple.png", .at = {0.391407, 0.491797}, .z = 3, .visible = false, .scale = 0.7f, .tag = 3},
        {.name = "pimple", .index = 4, .image = "spa/other/pimple.png", .at = {0.429167, 0.474219}, .z = 3, .visible = false, .scale = 0.7f, .tag = 4},
        {.name = "pimple", .index = 5, .image = "spa/other/pimple.png", .at = {0.473438, 0.435157}, .z = 3, .visible = false, .scale = 0.7f, .tag = 5},
        {.name = "pimple", .index = 6, .image = "spa/other/pimple.png", .at = {0.56849, 0.486914}, .z = 3, .visible = false, .scale = 0.7f, .tag = 6},
        {.name = "pimple", .index = 7, .image = "spa/other/pimple.png", .at = {0.564584, 0.453711}, .z = 3, .visible = false, .scale = 0.7f, .tag = 7},
        {.name = "pimple", .index = 8, .image = "spa/other/pimple.png", .at = {0.597136, 0.484961}, .z = 3, .visible = false, .scale = 0.7f, .tag = 8},
        // Hair i stands on point i - 1 of the hair path along the brows.
        {.name = "pluckHair", .index = 1, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/1.png", .at = {0.632575, 0.604222}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 2, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/2.png", .at = {0.613044, 0.611057}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 3, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/3.png", .at = {0.602628, 0.61594}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 4, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/4.png", .at = {0.5857, 0.619847}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 5, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/5.png", .at = {0.571378, 0.622776}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 6, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/6.png", .at = {0.557055, 0.622776}, .z = 3, .visible = false, .flipX = true},
        {.name = "pluckHair", .index = 7, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/7.png", .at = {0.448982, 0.620823}, .z = 3, .visible = false},
        {.name = "pluckHair", .index = 8, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/8.png", .at = {0.437263, 0.6218}, .z = 3, .visible = false},
        {.name = "pluckHair", .index = 9, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/9.png", .at = {0.426846, 0.6218}, .z = 3, .visible = false},
        {.name = "pluckHair", .index = 10, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/10.png", .at = {0.403409, 0.6218}, .z = 3, .visible = false},
        {.name = "pluckHair", .index = 11, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/11.png", .at = {0.378669, 0.614964}, .z = 3, .visible = false},
        {.name = "pluckHair", .index = 12, .into = lunetta::into<&SampleMasking::pluckHairs>, .image = "spa/pluking hair/12.png", .at = {0.36044, 0.606175}, .z = 3, .visible = false},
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
        {.name = "hintHand", .into = lunetta::into<&SampleMasking::hintHand>, .image = "spa/hand.png", .at = kHandRest, .units = Units::Design, .z = 10, .opacity = 0},
        {.name = "face", .into = lunetta::into<&SampleMasking::face>, .parent = "faceLayer", .at = {0.49375, 0.577214}, .visible = false},
    };
    // clang-format on
    return kLayout;
}

// The parents named here (both showers, tool 17 and the open box) come from the main layout, which
// must therefore be built first. "stars" and "smallStars" must stay next to each other, because
// createStarParticle() takes them as one run of two rows. The emission pointers refer to constants
// that live as long as the program.
std::span<const lunetta::NodeRow> SampleMasking::emitters() {
    using lunetta::Shape;
    using lunetta::Units;
    // All stopped; the shower glow, on both showers, is placed in window fractions.
    // clang-format off
    static constexpr lunetta::NodeRow kEmitters[] = {
        {.name = "showerGlow", .into = lunetta::into<&SampleMasking::showerGlow>, .shape = Shape::Emitter, .image = "spa/showerglow.plist", .parent = "handShower", .at = {0.050521, 0.862695}, .scale = 1.4f, .rotation = -38, .emission = &kShowerGlow},
        {.name = "rinseGlow", .into = lunetta::into<&SampleMasking::rinseGlow>, .shape = Shape::Emitter, .image = "spa/showerglow.plist", .parent = "rinseShower", .at = {0.050521, 0.862695}, .scale = 1.4f, .rotation = -38, .emission = &kShowerGlow},
        {.name = "steam", .into = lunetta::into<&SampleMasking::steam>, .shape = Shape::Emitter, .image = "spa/other/steam.plist", .parent = "tool", .parentIndex = 17, .at = {160, 200}, .units = Units::Design, .z = 5},
        {.name = "stars", .into = lunetta::into<&SampleMasking::stars>, .shape = Shape::Emitter, .image = "spa/cloth_stars.plist", .at = {320, 480}, .units = Units::Design, .z = 10, .emission = &kBigStars},
        {.name = "smallStars", .into = lunetta::into<&SampleMasking::smallStars>, .shape = Shape::Emitter, .image = "spa/cloth_stars.plist", .at = {320, 480}, .units = Units::Design, .z = 10, .scale = 0.2f},
        {.name = "magicSparkles", .into = lunetta::into<&SampleMasking::magicSparkles>, .shape = Shape::Emitter, .image = "spa/rainbow magicals.plist", .parent = "openBox", .at = {100, 100}, .units = Units::Design, .z = 10, .emission = &kMagicSparkles},
    };
    // clang-format on
    return kEmitters;
}

// Works on a copy of the shared table and fills six rows, found by name. If one of those rows is
// renamed in the table but not here, it keeps its empty image. Princess 3 reads kPrincesses[2]; 0
// or 7 falls outside the range and reads kPrincesses[1].
std::vector<lunetta::NodeRow> SampleMasking::layout(int princess) {
    // No princess chosen (never in play) reads as princess 2, as on the map.
    const Princess& p = kPrincesses[princess >= 1 && princess <= 3 ? princess - 1 : 1];
    const std::span<const lunetta::NodeRow> all = everyPrincess();
    // The table is constexpr and shared, so the rows are copied before they are changed.
    std::vector<lunetta::NodeRow> rows(all.begin(), all.end());
    for (lunetta::NodeRow& r : rows) {
        const std::string_view name = r.name;
        if (name == "hair") {
            r.image = p.hair;
            // The table gives the hair rows no place of their own; without this line the hair
            // would stay at the default one.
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
            // The face is one of the late rows, but its picture must be set here too, since init()
            // later takes that row from this same list.
            r.image = p.face;
        }
    }
    return rows;
}

SampleMasking::SampleMasking() = default;
SampleMasking::~SampleMasking() = default;

bool SampleMasking::init() {
    // On failure nothing has been built yet, so init() can simply report it.
    if (!beginScreen()) return false;
    // Kept in a member, so the spans taken from it below outlive this statement. Assigning or
    // growing rows while they are in use would leave them dangling.
    rows = layout(SelectionScene::charSelected);
    const std::span<const lunetta::NodeRow> all(rows);
    // The hint hand and the face are held back here and added near the end of init(). The
    // subtraction needs a list of at least kLateRows rows.
    nodes = lunetta::Layout(this, all.first(all.size() - kLateRows), w, h);
    // The table's tools are numbered from 0, as the game numbers them.
    for (int i = 0; i < kToolCount; ++i)
        nodes.bind("tool", tableTools[i], i);
    // Pimples are numbered from 1 but stored from 0: pimple 1 is pimples[0]. The layout rows give
    // each pimple its number as its tag as well.
    for (int i = 1; i <= 8; ++i)
        pimples.push_back(nodes.get<Sprite>("pimple", i));
    // Stored in the order of the opening: showTools() treats the first and the last of this list
    // specially.
    for (int i = 1; i <= 12; ++i)
        toolIcons.push_back(nodes.get<Sprite>("toolIcon", i));
    // The lookups go by node name, so the layout must already exist. The dragged nodes such as
    // "handShower" and "dragSoap" are all in the part built above.
    for (std::size_t i = 0; i < std::size(kTools); ++i)
        tools.all[i] = lunetta::Tool(nodes, kTools[i]);
    for (std::size_t i = 0; i < std::size(kPieces); ++i)
        pieces.all[i] = lunetta::Tool(nodes, kPieces[i]);

    // The pulse starts while the button is still hidden by its row, so making it visible later is
    // enough.
    finishButton->runAction(lunetta::pulse({.scaleX = 0.8f, .scaleY = 0.8f}));
    // The shampoo and the conditioner bob from where the table put them; the
    // raise below lifts them, and the bob brings them back down 50 under the rest.
    for (Sprite* bottle : {tableTool(SpaTool::Shampoo), tableTool(SpaTool::Conditioner)}) {
        // Read before the raise, and the moves go to absolute points. With y0.y at 100 the bottle
        // swings between 115 and 100, although the raise will have set it to 150.
        const Point y0 = bottle->position();
        bottle->runAction(lunetta::forever(
            {MoveTo::create(1, {y0.x, y0.y + 15}), MoveTo::create(1, {y0.x, y0.y})}));
    }

    // These calls need the nodes built above, since most emitters are children of a shower, a tool
    // or the box.
    createParticle();
    createParticle2();
    createSteamParticle();
    createStarParticle();
    createMegicalParticle();
    // Children such as the steam and the tips of the remover and the tweezers move along with
    // their tool. The separate drag sprites are not in tableTools and keep the height from their
    // own rows.
    for (Sprite* tool : tableTools)
        tool->setPosition(tool->position().x, tool->position().y + kToolRaise);
    nodes.add(all.last(kLateRows));
    // Soap, cream and rinse go above the face layer, newest on top, below
    // the lips, eyes and hair. A touch paints only the layer it opened, so
    // few are kept live: each live layer draws its painted parts over the
    // others every frame, where the fold draws their union once.
    paint = PaintLayers::create();
    // The face layer also has z 2. Among equals the later child is drawn on top, so this must be
    // added after it, while the lips and eyes at z 3 stay above both.
    addChild(paint, 2);
    // What is passed is the address of each member, not its present value, so layers stored there
    // after init() can be reached as well.
    paint->track(&maskLayers);
    paint->track(&paintLayer);
    paint->track(&rinseLayer);
    paint->setMaxTargets(4);

    // With these starting values the next arrow is allowed (stepIndex is below 7) and the back
    // arrow is not (toolIndex must be above 1).
    stepIndex = 0;
    toolIndex = 1;
    creamColour = 0;
    // Done once all nodes are made: their textures are now in use and stay, while those left over
    // from earlier screens can go.
    TextureCache::instance().removeUnusedTextures();
    cancelIsRelease = true;
    finishScreen();
    registerOneByOne(0, false);
    // Starts the chain of callbacks. Counted from when this action starts, showBox() runs at 1 s,
    // showTools() at 2.6 s (1.5 s wait and 0.1 s fade later) and hideText() at 9.1 s, when the
    // last of the twelve icons has landed.
    runAction(lunetta::after(1, CallFunc::create(this, &SampleMasking::showBox)));
    return true;
}

namespace {
// `count` emitter rows from the one named `first`.
std::span<const lunetta::NodeRow> emitterRows(std::string_view first, std::size_t count = 1) {
    const std::span<const lunetta::NodeRow> rows = SampleMasking::emitters();
    const lunetta::NodeRow* row = lunetta::findRow(rows, first);
    // The pointer difference turns the found row into an index: "stars" is row 3, so a count of 2
    // gives rows 3 and 4. An unknown name gives an empty span, and then no emitter is made.
    // subspan() does not check its range, so the count must fit: from "magicSparkles", the last
    // row, only 1 does.
    return row ? rows.subspan(static_cast<std::size_t>(row - rows.data()), count) : rows.first(0);
}
}  // namespace

void SampleMasking::createParticle() {
    nodes.add(emitterRows("showerGlow"));
}

void SampleMasking::createParticle2() {
    nodes.add(emitterRows("rinseGlow"));
}

// The steam hangs on tool 17, so it is lifted with that tool although it is made before the raise.
void SampleMasking::createSteamParticle() {
    nodes.add(emitterRows("steam"));
}

// Makes both star emitters in one call, the large one and the one scaled to 0.2.
void SampleMasking::createStarParticle() {
    nodes.add(emitterRows("stars", 2));
}

void SampleMasking::createMegicalParticle() {
    nodes.add(emitterRows("magicSparkles"));
}

// The emitters are made stopped; reset() starts this one from the beginning, also when it is
// already running.
void SampleMasking::showParticle() {
    showerGlow->reset();
}

// Called once for each icon that leaves the box, so every icon restarts the burst.
void SampleMasking::showMegicalParticle() {
    magicSparkles->reset();
}

// ---- the opening ---------------------------------------------------------

void SampleMasking::showBox() {
    // The target is read from the open box, so both boxes meet at the same spot wherever the
    // layout puts it. The slide takes 1 s, the rest 0.5 s and the fade 0.1 s.
    closedBox->runAction(Sequence::create(
        {MoveTo::create(1, openBox->position()), DelayTime::create(0.5), FadeOut::create(0.1)}));
    // The wait of 1.5 s equals the closed box's slide and rest (1 + 0.5), so the two pictures
    // cross-fade. Change one timing and the other has to follow.
    openBox->runAction(Sequence::create({DelayTime::create(1.5), FadeIn::create(0.1),
                                         CallFunc::create(this, &SampleMasking::showTools)}));
}

// Sends the icons out of the box one after another. Each hops up 50, drops to y 150 and slides to
// its end point, growing to 0.8 on the way. The first starts at once and stays; the others leave
// to the right, and the last one to land calls hideText().
void SampleMasking::showTools() {
    for (std::size_t i = 0; i < toolIcons.size(); ++i) {
        Sprite* icon = toolIcons[i];
        // Taken once, before any action moves the icon; the way points and the end point are all
        // worked out from it.
        const Point at = icon->position();
        const Point up{at.x, at.y + 50};
        const Point low{at.x, 150};
        if (i == 0) {
            // The first icon stays by the box.
            icon->runAction(
                Sequence::create({FadeTo::create(0, 255), MoveTo::create(0.2, up),
                                  MoveTo::create(0.2, low), MoveTo::create(0.5, {150, 150})}));
            // The first icon has no delay, so its sparkle is started directly and not by a timed
            // callback.
            showMegicalParticle();
            icon->runAction(ScaleTo::create(0.5, 0.8f));
            continue;
        }
        // Icon 1 starts after 0.5 s and icon 11 after 5.5 s. One flight lasts 1 s (0.1 + 0.2 + 0.2
        // + 0.5), so each icon sets off while the one before is halfway.
        const double d = 0.5 * static_cast<double>(i);
        const Size own = icon->contentSize();
        // The third icon's end is measured from the right edge: at a width of 100 it is w - 50 -
        // 50 + 1000, which is 900 past the edge. The others add 1000 to their own x, so an icon
        // laid out at x 100 ends at 1100. The unscaled size is used here.
        const Point end = i == 2 ? Point{w - own.width * 0.5f - 50 + 1000, own.height * 0.5f + 50}
                                 : Point{at.x + 1000, 150};
        // Only the last icon carries the callback that continues the opening; for the others the
        // null at the end of the sequence means there is nothing more to run. The first icon never
        // gets this far, so the chain goes on only if there are at least two icons.
        Action* last =
            i == toolIcons.size() - 1 ? CallFunc::create(this, &SampleMasking::hideText) : nullptr;
        icon->runAction(
            Sequence::create({DelayTime::create(d), FadeIn::create(0.1), MoveTo::create(0.2, up),
                              MoveTo::create(0.2, low), MoveTo::create(0.5, end), last}));
        // A separate action, so the growth runs alongside the hop. It waits the same d, or the
        // icon would grow before it appears.
        icon->runAction(lunetta::after(d, ScaleTo::create(0.5, 0.8f)));
        icon->runAction(
            lunetta::after(d, CallFunc::create(this, &SampleMasking::showMegicalParticle)));
    }
}

// The magic sparkles are a child of the open box and vanish with it. This method runs inside the
// last icon's own sequence, and showGrid() removes that icon. Queuing both calls on the screen
// keeps the removal out of the icon's running action.
void SampleMasking::hideText() {
    openBox->setVisible(false);
    runAction(Sequence::create({CallFunc::create(this, &SampleMasking::showHideItems),
                                CallFunc::create(this, &SampleMasking::showGrid)}));
}

// Shows the princess and her blemishes, whose rows all start with visible off. The wet hair and
// the shut eyes are not listed because they are hidden by opacity instead. The dark circles keep
// the opacity of 175 from their rows.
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
    // Only the shampoo and the hair shower are put out here; the other table tools stay hidden as
    // their rows made them.
    tableTool(SpaTool::Shampoo)->setVisible(true);
    tableTool(SpaTool::HairShower)->setVisible(true);
    // Each pointer is dropped right after its icon is removed, since the removal may free the
    // sprite. An empty list is fine, and afterwards the list stays empty.
    while (!toolIcons.empty()) {
        toolIcons.back()->removeFromParent(true);
        toolIcons.pop_back();
    }
    // Blinking starts only now, when the face is visible; until then the shut eyes have opacity 0.
    resumeBlinking();
}

// ---- touches ---------------------------------------------------------------

// Every row runs for every touch, in this order.
bool SampleMasking::onTouchBegan(Touch* touch) {
    using S = SampleMasking;
    using T = SpaTool;
    using P = SpaPiece;
    // clang-format off
    static constexpr Check kDown[] = {
        {"finish button", nullptr, &S::finishButtonTouched},
        {"next arrow", nullptr, &S::nextArrowTouched},
        {"back arrow", nullptr, &S::backArrowTouched},
        {"shampoo", nullptr, &S::shampooTouched},
        {"conditioner", nullptr, &S::conditionerTouched},
        {"shampoo foam", &S::nodeShown, &S::takeFoam, {.row = "shampooFoam", .flag = &S::shampooRubbing}},
        {"conditioner foam", &S::nodeShown, &S::takeFoam, {.row = "conditionerFoam", .flag = &S::conditionerRubbing}},
        {"brush", nullptr, &S::brushTouched},
        {"rinse shower", nullptr, &S::rinseShowerTouched},
        {"shower", &S::toolTapped, &S::takeHandShower, {.tool = T::HairShower, .flag = &S::shampooRubbing}},
        {"conditioner shower", &S::toolTapped, &S::takeHandShower, {.tool = T::ConditionerShower, .flag = &S::conditionerRubbing}},
        {"soap shower", nullptr, &S::soapShowerTouched},
        {"cream shower", nullptr, &S::creamShowerTouched},
        {"towel", &S::toolTapped, &S::takeTowel, {.tool = T::Towel}},
        {"towel 2", &S::toolTapped, &S::takeTowel, {.tool = T::Towel2}},
        {"soap", nullptr, &S::soapTouched},
        {"green cream", &S::toolTapped, &S::pickCream, {.tool = T::GreenCream, .n = 1}},
        {"apricot cream", &S::toolTapped, &S::pickCream, {.tool = T::ApricotCream, .n = 2}},
        {"pink cream", &S::toolTapped, &S::pickCream, {.tool = T::PinkCream, .n = 3}},
        {"strawberry A", nullptr, &S::pickSlice, {.piece = P::StrawberryA, .flag = &S::strawberryAFree}},
        {"strawberry B", nullptr, &S::pickSlice, {.piece = P::StrawberryB, .flag = &S::strawberryBFree}},
        {"cucumber A", nullptr, &S::pickSlice, {.piece = P::CucumberA, .flag = &S::cucumberAFree}},
        {"cucumber B", nullptr, &S::pickSlice, {.piece = P::CucumberB, .flag = &S::cucumberBFree}},
        {"eye pad A", nullptr, &S::pickEyePad, {.piece = P::EyePadA, .flag = &S::eyePadAFree}},
        {"eye pad B", nullptr, &S::pickEyePad, {.piece = P::EyePadB, .flag = &S::eyePadBFree}},
        {"pimple remover", &S::toolTapped, &S::takeTool, {.tool = T::PimpleRemover}},
        {"tweezers", &S::toolTapped, &S::takeTool, {.tool = T::Tweezers}},
        {"steamer", nullptr, &S::steamerTouched},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touch->location());
    // Returned even when no check matched: a touch refused here would bring neither onTouchMoved()
    // nor onTouchEnded().
    return true;  // every touch is claimed, so its moves and its end arrive
}

// No row here has a test of its own, so each handler is called for every move and must work out
// itself whether its tool is in hand. Both towels share dryWith() and differ only in the tool
// passed along.
void SampleMasking::onTouchMoved(Touch* touch) {
    using S = SampleMasking;
    // clang-format off
    static constexpr Check kMove[] = {
        {"hair", nullptr, &S::hairRubbed},
        {"rinse shower or brush", nullptr, &S::rinseOrBrushMoved},
        {"hand shower", nullptr, &S::handShowerMoved},
        {"towel", nullptr, &S::dryWith, {.tool = SpaTool::Towel}},
        {"towel 2", nullptr, &S::dryWith, {.tool = SpaTool::Towel2}},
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

// As with moves, every handler is called on every release, whatever was held. Rinsing ends in the
// first row, before the rinse shower's release and the stop of its glow, so keep that order when
// adding rows.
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

// The test half of the two foam rows. The node is looked up by its layout name, so a.row must
// match a row's name exactly.
bool SampleMasking::nodeShown(Point finger, CheckArg a) {
    return shown(nodes.node(a.row), finger);
}

// The test half of the rows for simple table tools; the row's second method acts on the tap. This
// lets several tools share one action, as the three creams do with n from 1 to 3. The click sound
// is handed over here, before that action runs.
bool SampleMasking::toolTapped(Point finger, CheckArg a) {
    return lunetta::tapped(tableTool(a.tool), finger, kClick);
}

// The rest of the touch list still runs after finish() has asked for the next screen, so the
// checks below this one must cope with a screen that is being left. The unused CheckArg is there
// to fit the table's signature.
void SampleMasking::finishButtonTouched(Point finger, CheckArg) {
    if (lunetta::tapped(finishButton, finger, kClick)) finish();
}

// The limit is tested first, so at step 7 the tap is not even looked at and asks for no click.
// Steps 0 to 6 can move on.
void SampleMasking::nextArrowTouched(Point finger, CheckArg) {
    if (stepIndex < 7 && lunetta::tapped(nextArrow, finger, kClick)) stepForward();
}

// Bounded by toolIndex, not by the stepIndex that limits the next arrow, so the two counters have
// to be kept in step.
void SampleMasking::backArrowTouched(Point finger, CheckArg) {
    if (toolIndex > 1 && lunetta::tapped(backArrow, finger, kClick)) stepBack();
}

// ---- the eyes ---------------------------------------------------------------

void SampleMasking::closeEyes() {
    // The blink loop has to stop first, or its next fade would open the eyes again. They then stay
    // shut until resumeBlinking().
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
    eyesShut->setOpacity(255);
}

// Stops whatever runs on the eyes before starting over, so repeated calls never leave two loops
// fighting over the opacity. The eyes start open.
void SampleMasking::resumeBlinking() {
    eyesShut->stopAllActions();
    eyesShut->setOpacity(0);
    eyesShut->runAction(blinkLoop());
}

// Open for about 4 s, shut for about half a second.
Action* SampleMasking::blinkLoop() const {
    // The picture shows shut eyes, so fading it out opens them and fading it in closes them. One
    // round takes 4.7 s (0.1 + 4 + 0.1 + 0.5). Each call builds a new action.
    return lunetta::forever(
        {FadeOut::create(0.1), DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(0.5)});
}

// Turns a fraction of the window into a point: {0.5, 0.25} in a window of 1000 by 800 gives {500,
// 200}. Nothing is clamped, so a fraction below 0 or above 1 gives a point outside the window.
Point SampleMasking::inWindow(lunetta::Place fraction) const {
    return {static_cast<float>(fraction.x * w), static_cast<float>(fraction.y * h)};
}

// ---- ways out ----------------------------------------------------------------

void SampleMasking::finish() {
    // The station is marked before the change of screen is asked for, so the mark is already set
    // if the next screen is built at once.
    lunetta::completeStation(2);
    lunetta::changeScreen(lunetta::ScreenId::Makeup);
}

// Leaves without completing the station; only finish() does that.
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
        // Any other value leaves the player on this screen, unlike layout(), which falls back to
        // princess 2.
        default:
            break;
    }
}
