/*
 * Runs the makeup station, where the player picks cheek shades, lip colours, eye shades, ear rings
 * and a crown from five scrolling grids. A category button opens a grid, and a short tap on an
 * item calls that grid's chosen method. Colours put a tool in hand through showTool, and dragging
 * it stamps paint into a mask layer; ear rings and crowns go through fly and then land. The kinds
 * share this code by means of tables of member pointers. Each kind sets a done flag, and with all
 * five set the next button appears.
 */
#include "MakeupScene.h"

#include <algorithm>
#include <string>

#include "MaskLayer.h"
#include "Motion.h"
#include "PaintLayers.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;

namespace {
constexpr const char* kClick = "sounds/click.mp3";
constexpr const char* kSparkle = "sounds/sparkle.mp3";
// Measured in a straight line between the down and up points, and compared with a strict less-than
// in tapCounts.
constexpr float kTapSlack = 20;  // a touch that travels this far scrolls instead

using lunetta::numbered;

// The second control point of a crown's or an ear ring's curve.
constexpr Point kFlightBend{0.380104f, 0.894766f};  // window fractions

// The grids, in the order of MakeupScene::Grid.
// clang-format off
constexpr MakeupScene::GridRow kGridRows[] = {
    {.image = "makeupscene/cheekshade/grid/%d.png", .count = 15, .k = 3.0f, .x0 = 0.17f, .y = 0.01f, .yOffset = 30, .scale = 0.8f, .gap = 80, .chosen = &MakeupScene::showCheekShadeBrush},
    {.image = "makeupscene/lips/grid/%d.png", .count = 18, .k = 3.5f, .x0 = 0.17f, .y = 0.007f, .yOffset = 0, .scale = 0.8f, .gap = 90, .chosen = &MakeupScene::showLipstick},
    {.image = "makeupscene/eye shade/grid/%d.png", .count = 15, .k = 3.5f, .x0 = 0.17f, .y = 0.1f, .yOffset = 0, .scale = 0.8f, .gap = 80, .chosen = &MakeupScene::showEyeshadeBrush},
    {.image = "makeupscene/ear ring/box/%d.png", .count = 16, .k = 4.3f, .x0 = 0.17f, .y = 0.1f, .yOffset = 0, .scale = 0.8f, .gap = 80, .chosen = &MakeupScene::showEarRing, .sparkles = true},
    {.image = "makeupscene/crown/%d.png", .count = 15, .k = 4.65f, .x0 = 0.1f, .y = 0.1f, .yOffset = 0, .scale = 0.5f, .gap = 100, .chosen = &MakeupScene::showCrown, .sparkles = true},
};
// clang-format on

// The princess's own pictures, by SelectionScene::charSelected 1 to 3.
struct PrincessRow {
    // These paths and the hair position replace the blanks in the shared node table, so the three
    // princesses differ in data and not in code.
    const char* face;
    const char* eyelids;  // her own skin, so a blink does not flash pale lids
    const char* hair;
    Point hairAt;
    const char* dress;
};
// clang-format off
constexpr PrincessRow kPrincesses[] = {
    {.face = "spa/model 1/1.png", .eyelids = "makeupscene/Princess body/1st princess body/eye-laid.png", .hair = "spa/model 1/hair.png", .hairAt = {383.2398f, 671.0736f}, .dress = "makeupscene/Princess body/1st princess body/dress.png"},
    {.face = "spa/model2/2.png", .eyelids = "makeupscene/Princess body/2nd princess body/eye-laid.png", .hair = "spa/model2/hair.png", .hairAt = {372.04926f, 609.1729f}, .dress = "makeupscene/Princess body/2nd princess body/dress.png"},
    {.face = "spa/model3/3.png", .eyelids = "makeupscene/Princess body/3rd princess body/eye-laid.png", .hair = "spa/model3/hair.png", .hairAt = {337.66656f, 652.6249f}, .dress = "makeupscene/Princess body/3rd princess body/dress.png"},
};
// clang-format on

constexpr const char* kTray = "makeupscene/Surface.png";
// The paint's stamp and its scale.
constexpr const char* kStamp = "dot.png";
// Used both to scale the stamp and to work out the paint area; if the two differed, stamps near an
// edge could reach outside the area.
constexpr float kStampScale = 0.5f;
constexpr const char* kNext = "spa/grid/next.png";

// The category buttons pop in one after another; index 1 (the cheek shades) last.
constexpr double kPopIn[MakeupScene::kGrids] = {1.8, 1.6, 1.4, 1.2, 1.0};

// Gives a picture's size before any node shows it, which layout needs because it runs ahead of
// node creation.
Size pictureSize(const char* path) {
    return TextureCache::instance().pictureSize(path);
}
}  // namespace

// The three painted kinds: the tool a colour puts in hand, and how its paint
// is made and where it lands.
struct MakeupScene::PaintKind {
    const char* image;  // the tool, with the colour's number
    Point anchor;
    Point rest;
    // A stroke uncovers this picture through the stamp's mask, so its place is fixed to the face
    // and doesn't follow the finger.
    const char* picture;  // what the paint shows, with the colour's number
    Point pictureAt;
    Point stampOffset;  // from the finger
    // Set when a colour is picked, before any paint lands.
    bool MakeupScene::*done;
    // The number of the colour last picked; startPainting passes it on to choose the paint
    // picture.
    int MakeupScene::*colour;
    // The layer that strokes of this kind go to. It is null until the tool is first grabbed, so
    // onTouchesMoved tests it.
    MaskLayer* MakeupScene::*layer;
    // Receives the colour only when a stamp lands, so a colour picked but not applied isn't
    // recorded.
    int* selected;
};

// Valid for the three painted kinds alone. The table is indexed directly by Grid, so its rows must
// keep the order CheekShade, Lips, EyeShade, and callers have to rule out kGrids and the other
// kinds first.
const MakeupScene::PaintKind& MakeupScene::paintKind(Grid kind) {
    // clang-format off
    static const PaintKind kKinds[] = {
        {"makeupscene/cheekshade/brush/%d.png", {0.3f, 0.8f}, {200, 400}, "makeupscene/cheekshade/%d.png", {377.175f, 634.42444f}, {0, 20}, &MakeupScene::cheekShadeDone, &MakeupScene::cheekShadeColour, &MakeupScene::cheekPaintLayer, &MakeupScene::cheekshadeselected},
        {"makeupscene/lips/lipstick/%d.png", {0.5f, 0.4f}, {200, 400}, "makeupscene/lips/%d.png", {382.175f, 590.42444f}, {-50, 90}, &MakeupScene::lipstickDone, &MakeupScene::lipstickColour, &MakeupScene::lipsPaintLayer, &MakeupScene::lipstickselected},
        {"makeupscene/eye shade/brush/%d.png", {0.2f, 0.8f}, {420, 500}, "makeupscene/eye shade/%d.png", {375.175f, 715.42444f}, {0, 20}, &MakeupScene::eyeShadeDone, &MakeupScene::eyeShadeColour, &MakeupScene::eyePaintLayer, &MakeupScene::eyeshadeselected},
    };
    // clang-format on
    return kKinds[kind];
}

std::span<const MakeupScene::GridRow> MakeupScene::grids() {
    return kGridRows;
}

std::vector<lunetta::NodeRow> MakeupScene::layout(int princess) {
    using lunetta::Shape;
    using lunetta::Units;
    // The nodes in creation order. The princess's pictures, and the places
    // that hang on picture sizes, are filled in below.
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "bodyLayer", .into = lunetta::into<&MakeupScene::bodyLayer>, .shape = Shape::Empty, .units = Units::Design, .z = 2},
        {.name = "background", .image = "makeupscene/bg.png", .parent = "bodyLayer", .at = {0.5f, 0.5f}},
        {.name = "toolSprite", .into = lunetta::into<&MakeupScene::toolSprite>, .image = "makeupscene/bg.png", .at = {200, 400}, .units = Units::Design, .z = 4, .visible = false},
        {.name = "face", .at = {379.2f, 702.06714f}, .units = Units::Design, .z = 4},
        {.name = "lipsImage", .into = lunetta::into<&MakeupScene::lipsImage>, .image = "makeupscene/lips.png", .at = {380, 590.1323f}, .units = Units::Design, .z = 2},
        {.name = "body", .image = "spa/Spa-princess-body1.png", .parent = "bodyLayer", .at = {0.5f, 0.5f}},
        {.name = "eyelids", .into = lunetta::into<&MakeupScene::eyelids>, .at = {378, 705}, .units = Units::Design, .z = 4, .opacity = 0},
        {.name = "hair", .units = Units::Design, .z = 4},
        {.name = "dress", .parent = "bodyLayer", .at = {387, 322}, .units = Units::Design},
        {.name = "gridFrame", .image = "Lunetta png/Dresses/Selection grid/Grid.png", .at = {63, 561}, .units = Units::Design, .z = 6, .scaleY = 1.2f},
        {.name = "button", .index = 1, .into = lunetta::into<&MakeupScene::button>, .image = "makeupscene/buttons/3.png", .at = {65.33334f, 773.12506f}, .units = Units::Design, .z = 7, .scale = 0.7f},
        {.name = "button", .index = 2, .into = lunetta::into<&MakeupScene::button>, .image = "makeupscene/buttons/1.png", .at = {65.33334f, 668.18744f}, .units = Units::Design, .z = 7, .scale = 0.7f},
        {.name = "button", .index = 3, .into = lunetta::into<&MakeupScene::button>, .image = "makeupscene/buttons/2.png", .at = {65.33334f, 562.125f}, .units = Units::Design, .z = 7, .scale = 0.7f},
        {.name = "button", .index = 4, .into = lunetta::into<&MakeupScene::button>, .image = "makeupscene/buttons/4.png", .at = {65.33334f, 454.18747f}, .units = Units::Design, .z = 7, .scale = 0.7f},
        {.name = "button", .index = 5, .into = lunetta::into<&MakeupScene::button>, .image = "makeupscene/buttons/5.png", .at = {65.33334f, 347.24988f}, .units = Units::Design, .z = 7, .scale = 0.7f},
        {.name = "tray", .image = kTray, .at = {0.5f, 0}, .z = 5},
        {.name = "leftCheekArea", .into = lunetta::into<&MakeupScene::leftCheekArea>, .shape = Shape::Rect, .size = {50, 100}, .at = {293, 607}, .units = Units::Design, .z = 3, .visible = false},
        {.name = "rightCheekArea", .into = lunetta::into<&MakeupScene::rightCheekArea>, .shape = Shape::Rect, .size = {50, 100}, .at = {456, 615}, .units = Units::Design, .z = 3, .visible = false},
        {.name = "leftEyeArea", .into = lunetta::into<&MakeupScene::leftEyeArea>, .shape = Shape::Rect, .size = {80, 50}, .at = {305, 724}, .units = Units::Design, .z = 3, .visible = false},
        {.name = "rightEyeArea", .into = lunetta::into<&MakeupScene::rightEyeArea>, .shape = Shape::Rect, .size = {80, 50}, .at = {452, 724}, .units = Units::Design, .z = 3, .visible = false},
        {.name = "grid", .index = 1, .into = lunetta::into<&MakeupScene::grid>, .shape = Shape::Scroll, .parent = "tray", .units = Units::Design, .z = 5, .visible = false},
        {.name = "grid", .index = 2, .into = lunetta::into<&MakeupScene::grid>, .shape = Shape::Scroll, .parent = "tray", .units = Units::Design, .z = 5, .visible = false},
        {.name = "grid", .index = 3, .into = lunetta::into<&MakeupScene::grid>, .shape = Shape::Scroll, .parent = "tray", .units = Units::Design, .z = 5, .visible = false},
        {.name = "grid", .index = 4, .into = lunetta::into<&MakeupScene::grid>, .shape = Shape::Scroll, .parent = "tray", .units = Units::Design, .z = 5, .visible = false},
        {.name = "grid", .index = 5, .into = lunetta::into<&MakeupScene::grid>, .shape = Shape::Scroll, .parent = "tray", .units = Units::Design, .z = 5, .visible = false},
        {.name = "nextButton", .into = lunetta::into<&MakeupScene::nextButton>, .image = kNext, .at = {1, 0}, .z = 10, .visible = false},
    };
    // clang-format on
    std::vector<lunetta::NodeRow> out(std::begin(kLayout), std::end(kLayout));
    // A number outside 1 to 3 falls back to the first princess, so the index stays inside the
    // table: 2 gives kPrincesses[1] and 0 gives kPrincesses[0].
    const PrincessRow& p = kPrincesses[princess >= 1 && princess <= 3 ? princess - 1 : 0];
    const Size tray = pictureSize(kTray);
    const Size next = pictureSize(kNext);
    const float w = Director::instance().winSize().width;
    for (lunetta::NodeRow& r : out) {
        // Compared by content through string_view; comparing the raw char pointers would depend on
        // where the literals are stored.
        const std::string_view name = r.name;
        if (name == "face") r.image = p.face;
        if (name == "eyelids") r.image = p.eyelids;
        if (name == "hair") {
            r.image = p.hair;
            r.at = p.hairAt;
        }
        if (name == "dress") r.image = p.dress;
        // The tray is placed by its centre, so half its height lifts it: a tray 200 high gets an
        // offset of 100 and spans 0 to 200.
        if (name == "tray") r.offset = {0, 0.5f * tray.height};  // rests on the bottom edge
        if (name == "grid") {
            // The visible window is 90 taller than the tray, while the content keeps the tray's
            // height.
            r.size = {tray.width, tray.height + 90};
            // Row indices count from 1 and the table from 0. The content is k window widths long:
            // with k = 3 and a window 640 wide, that is 1920 to scroll through.
            r.content = {kGridRows[r.index - 1].k * w, tray.height};
        }
        // Measured from the bottom right corner, since the row's place is (1, 0): a picture 200
        // wide ends up 65 + 50 = 115 left of the edge and 800 up.
        if (name == "nextButton") r.offset = {-0.325f * next.width - 50, 800};
    }
    return out;
}

MakeupScene::MakeupScene() = default;
MakeupScene::~MakeupScene() = default;

bool MakeupScene::init() {
    if (!beginScreen()) return false;
    // Kept in a member, so the rows live as long as the nodes object built from them, which
    // createStarParticle extends later.
    rows = layout(SelectionScene::charSelected);
    nodes = lunetta::Layout(this, rows, w, h);

    // Each grid's items in a row, spaced by their boxes.
    for (int g = 0; g < kGrids; ++g) {
        // x is the centre of the next item. With x0 = 0.17 and a window 640 wide it starts at
        // 108.8; an item whose scaled box is 80 wide and a gap of 80 put the next one at 268.8.
        const GridRow& row = kGridRows[g];
        float x = row.x0 * w;
        for (int n = 1; n <= row.count; ++n) {
            Sprite* item = Sprite::create(numbered(row.image, n));
            item->setTag(n);
            // The scale has to be set before boundingBox is read below, because the spacing uses
            // the scaled width.
            item->setScale(row.scale);
            item->setPosition(x, row.y * h + row.yOffset);
            grid[g]->addChild(item);
            // Pushed in picture order, so index i in items[g] stands for picture i + 1; tapItems
            // relies on that to recover the number.
            items[g].push_back(item);
            x += item->boundingBox().size.width + row.gap;
        }
    }
    // Paint goes above the body layer and the lips, newest on top.
    paint = PaintLayers::create();
    // paintArea reads the boxes of the cheek, eye and lip nodes, so this can't move ahead of the
    // Layout.
    paint->setArea(paintArea());
    addChild(paint, 2);
    // The addresses of the three layer fields are handed over, not their values, which are set
    // later by setMaskingParamsForCream.
    paint->track(&cheekPaintLayer);
    paint->track(&lipsPaintLayer);
    paint->track(&eyePaintLayer);

    // A blink: the lids start transparent, wait 4 s, fade in, stay 0.2 s and fade out, so the
    // cycle repeats every 4.4 s.
    eyelids->runAction(lunetta::forever(
        {DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(0.2), FadeOut::create(0.1)}));
    // Each button swells to 0.8 and returns to its layout scale of 0.7. The cheek shade button
    // starts last, at 1.8 s, and its sequence ends with play, so the buttons begin to respond
    // after about 2 s; for the others a null closes the list.
    for (int g = 0; g < kGrids; ++g)
        button[g]->runAction(Sequence::create(
            {DelayTime::create(kPopIn[g]), ScaleTo::create(0.1, 0.8f), ScaleTo::create(0.1, 0.7f),
             g == CheekShade ? CallFunc::create(this, &MakeupScene::play) : nullptr}));
    nextButton->runAction(lunetta::pulse({}));

    // Has no effect on its own yet: items also need an open grid, and the buttons that open one
    // wait for play.
    itemTapEnabled = true;
    createStarParticle();
    cancelIsRelease = true;
    return finishScreen();
}

// Called at the end of the last button's pop-in, which keeps grids from being opened while the
// buttons are still arriving.
void MakeupScene::play() {
    buttonsEnabled = true;
}

void MakeupScene::createStarParticle() {
    // Made last, after the paint, as a row of its own.
    // clang-format off
    static constexpr lunetta::NodeRow kStars[] = {
        {.name = "starBurst", .into = lunetta::into<&MakeupScene::starBurst>, .shape = lunetta::Shape::Emitter, .image = "Lunetta png/Dresses/cloth_stars.plist", .at = {320, 480}, .units = lunetta::Units::Design, .z = 10},
    };
    // clang-format on
    nodes.add(kStars);
}

// The items are tested before the category buttons, so they are judged against the grid that was
// open when the finger came down and not one that openGrid has just switched to. The next button
// and the tool belong to no grid and pass kGrids as a filler their methods ignore.
void MakeupScene::onTouchesBegan(const TouchSet& touches) {
    using Check = lunetta::TouchCheck<MakeupScene, Grid>;
    // Every check runs; none stops the others.
    // clang-format off
    static constexpr Check kDown[] = {
        {"next button", &MakeupScene::nextTapped, &MakeupScene::toDressUp, kGrids},
        {"tool", &MakeupScene::toolPressed, &MakeupScene::startPainting, kGrids},
        {"cheek shade items", &MakeupScene::itemTouched, &MakeupScene::rememberDown, CheekShade},
        {"lips items", &MakeupScene::itemTouched, &MakeupScene::rememberDown, Lips},
        {"eye shade items", &MakeupScene::itemTouched, &MakeupScene::rememberDown, EyeShade},
        {"ear ring items", &MakeupScene::itemTouched, &MakeupScene::rememberDown, Earrings},
        {"crown items", &MakeupScene::itemTouched, &MakeupScene::rememberDown, Crowns},
        {"cheek shade button", &MakeupScene::buttonTapped, &MakeupScene::openGrid, CheekShade},
        {"lips button", &MakeupScene::buttonTapped, &MakeupScene::openGrid, Lips},
        {"eye shade button", &MakeupScene::buttonTapped, &MakeupScene::openGrid, EyeShade},
        {"ear ring button", &MakeupScene::buttonTapped, &MakeupScene::openGrid, Earrings},
        {"crown button", &MakeupScene::buttonTapped, &MakeupScene::openGrid, Crowns},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

bool MakeupScene::nextTapped(Point p, Grid) {
    return lunetta::tapped(nextButton, p, kClick);
}

void MakeupScene::toDressUp(Point, Grid) {
    // Progress is recorded before the change of screen. This is the way out that completes the
    // station; onBackKey leaves without doing so.
    storedProgress = lunetta::completeStation(3);
    lunetta::changeScreen(lunetta::ScreenId::DressUp);
}

bool MakeupScene::toolPressed(Point p, Grid) {
    // openGrid sets toolKind to kGrids as it hides the tool, so the test on toolKind keeps a tool
    // that has been put away from being grabbed.
    return toolKind != kGrids && lunetta::tapped(toolSprite, p, kClick);
}

void MakeupScene::startPainting(Point, Grid) {
    // Every grab of the tool asks for a new paint layer, prepared before painting lets
    // onTouchesMoved use it. toolKind is a painted kind here, because toolPressed has already
    // refused kGrids.
    setMaskingParamsForCream(this->*paintKind(toolKind).colour);
    painting = true;
}

// Items of the open grid count wherever they stand, scrolled out of view too.
bool MakeupScene::itemTouched(Point p, Grid g) {
    return itemTapEnabled && gridOpen && currentGrid == g &&
           std::any_of(items[g].begin(), items[g].end(),
                       [p](const Sprite* item) { return lunetta::hit(item, p); });
}

void MakeupScene::rememberDown(Point p, Grid) {
    // Stored only when an item is hit, so a touch that starts elsewhere leaves the earlier point
    // in place and tapCounts measures from that.
    touchDownPoint = p;
}

bool MakeupScene::buttonTapped(Point p, Grid g) {
    return buttonsEnabled && lunetta::tapped(button[g], p, kClick);
}

// The tool in hand goes away with its grid; only a new colour brings one back.
void MakeupScene::openGrid(Point, Grid g) {
    toolSprite->setVisible(false);
    toolKind = kGrids;
    // The old grid is hidden before the new one is shown. With the order reversed, tapping the
    // button of the grid already open would hide it.
    grid[currentGrid]->setVisible(false);
    grid[g]->setVisible(true);
    currentGrid = g;
    gridOpen = true;
}

void MakeupScene::onTouchesMoved(const TouchSet& touches) {
    if (!painting) return;
    const Point p = touches.front()->location();
    // The tool is drawn above the finger so the hand doesn't cover it. The stamp and the area
    // tests below work from the finger's own point p, not from the tool.
    toolSprite->setPosition(p.x, p.y + kToolAboveFinger);
    // The kind comes from the open grid, not from toolKind, so a grid changed by a second finger
    // in mid-stroke is noticed here.
    const Grid kind = paintedKind();
    if (kind == kGrids) return;
    const PaintKind& t = paintKind(kind);
    MaskLayer* layer = this->*t.layer;
    if (!layer) return;  // the grid changed under the finger to a kind not painted yet
    Sprite* stamp = layer->maskSprite();
    // For lips the offset is (-50, 90), so a finger at (430, 500) puts the stamp at (380, 590),
    // close to the centre of the lips.
    stamp->setPosition(p + t.stampOffset);
    bool lands = false;
    // Cheeks and eyes test the finger against their invisible rectangles, while the lips test the
    // stamp's own position, because there the stamp sits well away from the finger. paintArea
    // mirrors this difference, so the two must be changed together.
    switch (kind) {
        case CheekShade:
            lands = lunetta::hit(leftCheekArea, p) || lunetta::hit(rightCheekArea, p);
            break;
        case Lips:
            lands = lunetta::hit(lipsImage, stamp->position());
            break;
        case EyeShade:
            lands = lunetta::hit(leftEyeArea, p) || lunetta::hit(rightEyeArea, p);
            break;
        default:
            break;
    }
    // Outside its area the stamp still moves along, but it leaves no paint and the choice isn't
    // recorded.
    if (!lands) return;
    *t.selected = this->*t.colour;
    // Adds the stamp at its present position to the mask, so a stroke is built up from one stamp
    // per move event that lands.
    layer->reDrawMask();
}

void MakeupScene::onTouchesEnded(const TouchSet& touches) {
    const Point p = touches.front()->location();
    painting = false;
    // Has to be set before the checks run, since tapCounts measures from it and tapItems passes it
    // on as the starting point of the chosen item.
    touchUpPoint = p;
    using Check = lunetta::TouchCheck<MakeupScene, Grid>;
    // clang-format off
    static constexpr Check kUp[] = {
        {"cheek shade item", &MakeupScene::tapCounts, &MakeupScene::tapItems, CheekShade},
        {"lips item", &MakeupScene::tapCounts, &MakeupScene::tapItems, Lips},
        {"eye shade item", &MakeupScene::tapCounts, &MakeupScene::tapItems, EyeShade},
        {"ear ring item", &MakeupScene::tapCounts, &MakeupScene::tapItems, Earrings},
        {"crown item", &MakeupScene::tapCounts, &MakeupScene::tapItems, Crowns},
    };
    // clang-format on
    lunetta::runChecks(*this, kUp, p);
    // Comes after the checks, so a colour picked by this very release already counts. A crown or
    // ear ring counts later, when land makes the same call.
    showNextIfDone();
}

// A touch that travelled less than the slack since it last went down on an
// item is a tap, on the open grid, while no crown or ear ring flies.
bool MakeupScene::tapCounts(Point, Grid g) {
    // Down at (100, 100) and up at (109, 112) is a distance of 15 and counts as a tap; up at (112,
    // 116) is exactly 20 and doesn't.
    return itemTapEnabled && gridOpen && currentGrid == g &&
           distance(touchUpPoint, touchDownPoint) < kTapSlack;
}

void MakeupScene::tapItems(Point p, Grid g) {
    const GridRow& row = kGridRows[g];
    for (std::size_t i = 0; i < items[g].size(); ++i) {
        if (!lunetta::hit(items[g][i], p)) continue;
        // Shuts out further picks until the chosen method has finished: showTool opens the gate
        // again within the same call, while a crown or ear ring keeps it shut until land.
        itemTapEnabled = false;
        if (row.sparkles) {
            Audio::instance().playEffect(kSparkle);
            // Restarts the burst at the emitter's current position; land moves it to the landing
            // place later.
            starBurst->reset();
        }
        (this->*row.chosen)(static_cast<int>(i) + 1, touchUpPoint);
    }
}

// The flags for colours mean picked, not painted, so the button can appear before any paint is on
// the face. Once all five are set, each later release or landing comes through here again.
void MakeupScene::showNextIfDone() {
    if (lipstickDone && crownDone && eyeShadeDone && earringDone && cheekShadeDone) {
        nextButton->setVisible(true);
        lunetta::prepareScreen(lunetta::ScreenId::DressUp);  // all the next button leads to
    }
}

// --- crowns and ear rings ---------------------------------------------------------

// A crown or an ear ring: its picture, where it lands and the fields that keep it.
struct MakeupScene::Flight {
    // For ear rings this differs from the grid's picture, which comes from a box folder; crowns
    // use the same picture in both places.
    const char* image;  // with the item's number
    Point place;
    // Carries the item's number from fly to land, because the landing callback takes no arguments.
    int MakeupScene::*number;
    // The sprite in the air, set at the end of fly and null again after landing.
    Sprite* MakeupScene::*flying;
    // The piece now worn, or null before the first landing; a later choice of the same kind
    // replaces it.
    Sprite* MakeupScene::*placed;
    bool MakeupScene::*done;
    // Written on landing and not on the tap, so it names a piece that is actually worn.
    int* selected;
    void (MakeupScene::*landed)();
};

// Anything other than Crowns yields the ear ring entry, so callers must pass one of these two
// kinds.
const MakeupScene::Flight& MakeupScene::flight(Grid kind) {
    // clang-format off
    static const Flight kEarring = {"makeupscene/ear ring/%d.png", kEarringPlace, &MakeupScene::earringNumber, &MakeupScene::flyingEarring, &MakeupScene::placedEarring, &MakeupScene::earringDone, &MakeupScene::earringselected, &MakeupScene::earringset};
    static const Flight kCrown = {kGridRows[Crowns].image, kCrownPlace, &MakeupScene::crownNumber, &MakeupScene::flyingCrown, &MakeupScene::placedCrown, &MakeupScene::crownDone, &MakeupScene::crownselected, &MakeupScene::crownset};
    // clang-format on
    return kind == Crowns ? kCrown : kEarring;
}

void MakeupScene::fly(Grid kind, int n, Point from) {
    const Flight& f = flight(kind);
    // Stored before the flight starts, because land builds the worn sprite from it.
    this->*f.number = n;
    Sprite* item = Sprite::create(numbered(f.image, n));
    addChild(item, 5);
    // The item starts invisible at the finger, grows to 1.5 and settles at 1. That takes 0.5 s
    // against 0.7 s for the path, so it reaches full size before it lands.
    item->setScale(0);
    item->setPosition(from);
    // The first control point equals the start, so the bend near the top of the window alone
    // shapes the curve. The landing callback is chained after the path inside the sequence and so
    // can't fire early.
    item->runAction(Spawn::create(
        {Sequence::create(
             {BezierTo::create(0.7, {from, {kFlightBend.x * w, kFlightBend.y * h}, f.place}),
              CallFunc::create(this, f.landed)}),
         Sequence::create({ScaleTo::create(0.25, 1.5f), ScaleTo::create(0.25, 1.0f)})}));
    // pickVoice may give null for an item, and then the sparkle plays without a voice.
    if (const char* voice = lunetta::pickVoice(n)) Audio::instance().playEffect(voice);
    Audio::instance().playEffect(kSparkle);
    this->*f.flying = item;
}

void MakeupScene::land(Grid kind) {
    const Flight& f = flight(kind);
    // A reference to the field itself, so the new sprite assigned below replaces the member and
    // not a local copy.
    Sprite*& placed = this->*f.placed;
    // Takes off the earlier choice, so two crowns or two pairs of ear rings aren't worn at once.
    if (placed) placed->removeFromParent();
    placed = Sprite::create(numbered(f.image, this->*f.number));
    placed->setPosition(f.place);
    addChild(placed, 5);
    Sprite*& flying = this->*f.flying;
    // The flying sprite is swapped for a new one at the exact place. Its field is cleared straight
    // after, so it doesn't keep pointing at a node that has left the scene.
    if (flying) flying->removeFromParent();
    flying = nullptr;
    buttonsEnabled = true;
    starBurst->setPosition(placed->position());
    starBurst->reset();
    this->*f.done = true;
    // Ends the block set in tapItems. Since no item can be picked while a piece flies, one number
    // field and one flying field per kind are enough.
    itemTapEnabled = true;
    *f.selected = this->*f.number;
    showNextIfDone();  // landed as the last choice, with no touch to end
}

// This and showEarRing adapt fly to the signature a grid row's chosen pointer needs, supplying the
// kind that the call leaves out.
void MakeupScene::showCrown(int item, Point from) {
    fly(Crowns, item, from);
}

void MakeupScene::showEarRing(int item, Point from) {
    fly(Earrings, item, from);
}

// Likewise, the callback made in fly takes no arguments, so crownset and earringset each name
// their kind for land.
void MakeupScene::crownset() {
    land(Crowns);
}

void MakeupScene::earringset() {
    land(Earrings);
}

// --- tools and paint ----------------------------------------------------------------

Point MakeupScene::toolRest(Grid kind) {
    // Like paintKind, accepts the painted kinds only.
    return paintKind(kind).rest;
}

void MakeupScene::showTool(Grid kind, int n, Point from) {
    const PaintKind& t = paintKind(kind);
    // Removes the tool in hand, or at the first pick the hidden placeholder from the layout, so
    // there is one tool at a time.
    if (toolSprite) toolSprite->removeFromParent();
    toolSprite = Sprite::create(numbered(t.image, n));
    toolSprite->setAnchorPoint(t.anchor);
    toolSprite->setPosition(t.rest);
    addChild(toolSprite, 6);
    toolSprite->setTag(n);
    // Starts at nothing under the finger; the move to the rest position and the two scale steps
    // both take 0.5 s and end together.
    toolSprite->setScale(0);
    toolSprite->setPosition(from);
    // Colour and toolKind are set together, because startPainting uses toolKind to find which
    // colour field to read.
    this->*t.colour = n;
    toolKind = kind;
    toolSprite->runAction(Spawn::create(
        {MoveTo::create(0.5, t.rest),
         Sequence::create({ScaleTo::create(0.25, 1.1f), ScaleTo::create(0.25, 1.0f)})}));
    this->*t.done = true;
    // Opens the gate that tapItems shut. Unlike a crown, a tool may be replaced while it is still
    // moving, so there is nothing to wait for.
    itemTapEnabled = true;
}

// The three methods from here on bind a kind to showTool, so that each colour grid's row can point
// at one of them.
void MakeupScene::showCheekShadeBrush(int n, Point from) {
    showTool(CheekShade, n, from);
}

void MakeupScene::showLipstick(int n, Point from) {
    showTool(Lips, n, from);
}

void MakeupScene::showEyeshadeBrush(int n, Point from) {
    showTool(EyeShade, n, from);
}

// Depends on the painted kinds coming first in Grid, up to EyeShade. kGrids, one past the last
// real kind, serves as the answer for none, which callers must test before using paintKind.
MakeupScene::Grid MakeupScene::paintedKind() const {
    return gridOpen && currentGrid <= EyeShade ? currentGrid : kGrids;
}

eng::Rect MakeupScene::paintArea() const {
    // A stamp lands with its centre in a cheek's or an eye's area (moved by
    // the tool's stamp offset) or on the lips; it reaches half its size
    // further, and a texel more where it is filtered.
    const Size stamp = pictureSize(kStamp);
    // A stamp picture 100 wide at scale 0.5 reaches 25 from its centre, plus 1 for filtering, so
    // 26.
    const float reachX = 0.5f * kStampScale * stamp.width + 1;
    const float reachY = 0.5f * kStampScale * stamp.height + 1;
    // Starts as an inside-out box, so the first area taken replaces all four limits.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Widens the limits to cover one area: a box from x = 268 to 318 with no sideways offset
    // contributes 242 to 344 when the reach is 26.
    const auto take = [&](const Node* n, Point offset) {
        const Rect b = n->boundingBox();
        x0 = std::min(x0, b.minX() + offset.x - reachX);
        y0 = std::min(y0, b.minY() + offset.y - reachY);
        x1 = std::max(x1, b.maxX() + offset.x + reachX);
        y1 = std::max(y1, b.maxY() + offset.y + reachY);
    };
    take(leftCheekArea, paintKind(CheekShade).stampOffset);
    take(rightCheekArea, paintKind(CheekShade).stampOffset);
    take(leftEyeArea, paintKind(EyeShade).stampOffset);
    take(rightEyeArea, paintKind(EyeShade).stampOffset);
    // No offset here, because the lips are tested with the stamp's position, which already
    // includes it.
    take(lipsImage, {0, 0});
    // Turns the two corners into an origin and a size.
    return {x0, y0, x1 - x0, y1 - y0};
}

// Prepares a fresh layer for one grab of the tool, where n is the colour's number. The kind is
// taken from the open grid; it agrees with toolKind because openGrid clears the tool whenever the
// grid changes.
void MakeupScene::setMaskingParamsForCream(int n) {
    Sprite* stamp = Sprite::create(kStamp);
    // A provisional place: onTouchesMoved moves the stamp to the finger before each redraw.
    stamp->setPosition(30, 750);
    stamp->setScale(kStampScale);
    const Grid kind = paintedKind();
    if (kind == kGrids) return;
    const PaintKind& t = paintKind(kind);
    Sprite* picture = Sprite::create(numbered(t.picture, n));
    picture->setPosition(t.pictureAt);
    MaskLayer* layer = paint->open(bodyLayer, stamp);
    // If no layer is opened, the kind's field keeps its earlier value, so strokes go on in the
    // previous layer, or nowhere if there was none.
    if (!layer) return;
    layer->mask();
    layer->setObject(picture);
    layer->setMask(stamp);
    layer->maskWithoutClear();
    // Published only after picture and stamp are attached, so onTouchesMoved finds a layer that is
    // ready to draw.
    this->*t.layer = layer;
}

void MakeupScene::onBackKey() {
    eng::log("showing startapp interstial here.....");
    lunetta::changeScreen(lunetta::ScreenId::Spa);
}
