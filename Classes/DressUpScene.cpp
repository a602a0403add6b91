#include "DressUpScene.h"

#include <optional>

#include "MakeupScene.h"
#include "Motion.h"
#include "Progress.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "Stations.h"
#include "TouchChecks.h"
#include "eng/Audio.h"
#include "eng/Files.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Random.h"
#include "eng/RenderTexture.h"
#include "eng/ScrollView.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using lunetta::NodeRow;
using lunetta::Shape;
using lunetta::Units;

namespace {
constexpr const char* kClick = "sounds/click.mp3";
constexpr const char* kSparkleSound = "sounds/sparkle.mp3";
constexpr const char* kPanelImage = "Lunetta png/Dresses/grid.png";
constexpr const char* kDoneImage = "spa/grid/next.png";
constexpr float kTapSlop = 20;      // design units between down and up for a tap
constexpr float kSpringDrop = 400;  // how far below its place an item springs from
constexpr float kItemGap = 80;      // between one list item and the next
constexpr int kSpringTag = 1;       // the spring's action on a list item

// The makeup rows and the makeup table's choice each shows (0: none).
struct MakeupRow {
    const char* name;
    // Read through the pointer each time layout() runs, so the rows follow the latest choice made
    // at the makeup table.
    const int* selected;
};
// clang-format off
const MakeupRow kMakeup[] = {
    {"cheekshade", &MakeupScene::cheekshadeselected},
    {"earring", &MakeupScene::earringselected},
    {"makeupCrown", &MakeupScene::crownselected},
    {"eyeshade", &MakeupScene::eyeshadeselected},
    {"lipstick", &MakeupScene::lipstickselected},
};
// clang-format on

// One list per category, in the order a touch up tests them.
struct Kind {
    const char* list;  // its row names
    const char* item;
    const char* button;  // the category button's row
    int items;
    const char* listPicture;  // with the item number
    const char* wornPicture;
    Size content;          // window fractions
    float viewX;           // design units added to -0.62 of the panel's width
    const char* replaces;  // the starting row it stands in for, in its place; null: the crown's
    int wornZ;
    void (DressUpScene::*show)(int n, Point from);  // starts a pick of item n
    void (DressUpScene::*landing)();                // when the flying copy has arrived
};
// clang-format off
const Kind kKinds[DressUpScene::kCategories] = {
    {"crownsList", "crownItem", "crownsButton", 7, "Lunetta png/Dresses/crown/grid/%d.png", "Lunetta png/Dresses/crown/%d.png", {0.2f, 1.4f}, 15, nullptr, 0, &DressUpScene::showCrown, &DressUpScene::crownset},
    {"dressesList", "dressItem", "dressesButton", 6, "Lunetta png/Dresses/dresses/grid/%d.png", "Lunetta png/Dresses/dresses/Dress %d.png", {0.2f, 1.5f}, 0, "startingDress", 1, &DressUpScene::showDress, &DressUpScene::dressset},
    {"hairsList", "hairItem", "hairsButton", 8, "Lunetta png/Dresses/hairs/grid/Hair %d.png", "Lunetta png/Dresses/hairs/princess 2 hairs/%d.png", {0.2f, 1.6f}, 20, "startingHair", 1, &DressUpScene::showhair, &DressUpScene::hairset},
};
// clang-format on
// The lists are made in this order.
constexpr DressUpScene::Category kListCreation[] = {DressUpScene::Crowns, DressUpScene::Hairs,
                                                    DressUpScene::Dresses};
// Where the worn crown stands (hair and dress stand where their starting ones do).
constexpr Point kCrownPlace{0.496095f, 0.670899f};
// Where hair and crown curve through on their way to the head.
constexpr Point kFlightBend{0.380104f, 0.894766f};

// Praise picture k's start (window fractions, less half the picture) and voice.
struct Praise {
    Point at;
    Point inset;  // times the picture's size, subtracted
    const char* voice;
};
const Praise kPraise[5] = {
    {{0.5f, 0.5f}, {0, 0}, "sounds/10 - that's amazing.wav"},
    {{0, 0}, {0, 0}, "sounds/awesome.wav"},
    {{1, 0}, {0.5f, 0}, "sounds/15 - Fabulous.wav"},
    {{0, 1}, {0, 0.5f}, "sounds/Great.wav"},
    {{1, 1}, {0.5f, 0.5f}, "sounds/WOW.wav"},
};

using lunetta::numbered;

Size pictureSize(const std::string& image) {
    return TextureCache::instance().pictureSize(image);
}

// The run's praise draws; made from the engine-wide seed at the first draw.
std::optional<Random> gPraiseDraws;
// The generator outlives the scene, so a second visit to the room continues the same series of
// draws instead of repeating it. After resetRun() the next call reads the seed afresh; a seed set
// later than that first draw has no effect on the series.
Random& praiseDraws() {
    if (!gPraiseDraws) gPraiseDraws.emplace(ParticleSystem::randomSeed());
    return *gPraiseDraws;
}

// Compares the text of the names, not the pointers. Null means that the row is not a makeup row
// and its image is already a plain path.
const MakeupRow* makeupRow(std::string_view name) {
    for (const MakeupRow& m : kMakeup)
        if (name == m.name) return &m;
    return nullptr;
}

// The list shows only what its window clips; an item scrolled out of it is
// out of reach too.
bool inWindow(const ScrollView* view, Point p) {
    return Rect{{0, 0}, view->viewSize()}.containsPoint(view->convertToNodeSpace(p));
}
}  // namespace

DressUpScene::Rows DressUpScene::layout() {
    using lunetta::into;
    // The fixed rows in creation order. The makeup rows' images are patterns for
    // the makeup table's selection; her body, face pictures and starting dress
    // and hair have one row per princess (index = princess), so she looks as she
    // did at the makeup table; the lists are made after the panel.
    // clang-format off
    static constexpr NodeRow kLayout[] = {
        {.name = "background", .into = into<&DressUpScene::background>, .image = "Lunetta png/Dresses/Bg.png", .at = {0.5f, 0.5f}},
        {.name = "princessBody", .index = 1, .image = "Lunetta png/Dresses/Princess-1.png", .at = {0.5f, 0.467773f}},
        {.name = "princessBody", .index = 2, .image = "Lunetta png/Dresses/Princess-2.png", .at = {0.5f, 0.467773f}},
        {.name = "princessBody", .index = 3, .image = "Lunetta png/Dresses/Princess-3.png", .at = {0.5f, 0.467773f}},
        {.name = "closedEyes", .index = 1, .into = into<&DressUpScene::closedEyes>, .image = "Lunetta png/Dresses/eyeclose.png", .at = {0.5f, 0.80957f}, .opacity = 0},
        {.name = "closedEyes", .index = 2, .into = into<&DressUpScene::closedEyes>, .image = "Lunetta png/Dresses/eyeclose2.png", .at = {0.5f, 0.80957f}, .opacity = 0},
        {.name = "closedEyes", .index = 3, .into = into<&DressUpScene::closedEyes>, .image = "Lunetta png/Dresses/eyeclose3.png", .at = {0.5f, 0.80957f}, .opacity = 0},
        {.name = "cheekshade", .image = "dress up/makeupitems/cheekshade/%d.png", .at = {0.5f, 0.773224f}, .z = 2},
        {.name = "earring", .image = "dress up/makeupitems/earring/%d.png", .at = {0.501628f, 0.757599f}, .z = 2},
        {.name = "makeupCrown", .image = "dress up/makeupitems/crown/%d.png", .at = {0.5f, 0.90213f}, .z = 2},
        {.name = "eyeshade", .image = "dress up/makeupitems/eyeshade/%d.png", .at = {0.5f, 0.815216f}},
        {.name = "lipstick", .image = "dress up/makeupitems/lipstick/%d.png", .at = {0.501628f, 0.766388f}, .z = 2},
        {.name = "neutralFace", .index = 1, .into = into<&DressUpScene::neutralFace>, .image = "Lunetta png/Dresses/b1.png", .at = {0.5f, 0.764648f}},
        {.name = "neutralFace", .index = 2, .into = into<&DressUpScene::neutralFace>, .image = "Lunetta png/Dresses/b2.png", .at = {0.5f, 0.764648f}},
        {.name = "neutralFace", .index = 3, .into = into<&DressUpScene::neutralFace>, .image = "Lunetta png/Dresses/b3.png", .at = {0.5f, 0.764648f}},
        {.name = "smilingFace", .index = 1, .into = into<&DressUpScene::smilingFace>, .image = "Lunetta png/Dresses/smile.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "smilingFace", .index = 2, .into = into<&DressUpScene::smilingFace>, .image = "Lunetta png/Dresses/smile2.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "smilingFace", .index = 3, .into = into<&DressUpScene::smilingFace>, .image = "Lunetta png/Dresses/smile3.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "finalFace", .index = 1, .into = into<&DressUpScene::finalFace>, .image = "Lunetta png/Dresses/end.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "finalFace", .index = 2, .into = into<&DressUpScene::finalFace>, .image = "Lunetta png/Dresses/end2.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "finalFace", .index = 3, .into = into<&DressUpScene::finalFace>, .image = "Lunetta png/Dresses/end3.png", .at = {0.5f, 0.764648f}, .visible = false},
        {.name = "startingDress", .index = 1, .image = "Lunetta png/Dresses/dresses/Dress 2.png", .at = {0.523438f, 0.347656f}},
        {.name = "startingDress", .index = 2, .image = "Lunetta png/Dresses/dresses/Dress 3.png", .at = {0.523438f, 0.347656f}},
        {.name = "startingDress", .index = 3, .image = "Lunetta png/Dresses/dresses/Dress 1.png", .at = {0.523438f, 0.347656f}},
        {.name = "startingHair", .index = 1, .image = "Lunetta png/Dresses/hairs/princess 2 hairs/3.png", .at = {0.494793f, 0.791993f}, .z = 1},
        {.name = "startingHair", .index = 2, .image = "Lunetta png/Dresses/hairs/princess 2 hairs/7.png", .at = {0.494793f, 0.791993f}, .z = 1},
        {.name = "startingHair", .index = 3, .image = "Lunetta png/Dresses/hairs/princess 2 hairs/1.png", .at = {0.494793f, 0.791993f}, .z = 1},
        {.name = "categoryFrame", .into = into<&DressUpScene::categoryFrame>, .image = "Lunetta png/Dresses/Selection grid/Grid.png", .at = {0.076823f, 0.467773f}, .z = 4},
        {.name = "crownsButton", .image = "Lunetta png/Dresses/Selection grid/1.png", .at = {0.06849f, 0.600391f}, .z = 4, .scale = 0},
        {.name = "hairsButton", .image = "Lunetta png/Dresses/Selection grid/2.png", .at = {0.06849f, 0.472461f}, .z = 4, .scale = 0},
        {.name = "dressesButton", .image = "Lunetta png/Dresses/Selection grid/3.png", .at = {0.06849f, 0.336719f}, .z = 4, .scale = 0},
        {.name = "itemPanel", .into = into<&DressUpScene::itemPanel>, .image = kPanelImage, .at = {1.920573f, 0.486328f}, .to = {0.920573f, 0.486328f}, .z = 2},
        {.name = "doneButton", .into = into<&DressUpScene::doneButton>, .image = kDoneImage, .at = {1.0f, 0.106523f}, .offset = {0, -30}, .z = 10, .visible = false},
        {.name = "praise", .into = into<&DressUpScene::praise>, .image = kDoneImage, .at = {1.196875f, 0.83f}, .z = 8},
    };
    // clang-format on
    const Size win = Director::instance().winSize();
    const float w = win.width, h = win.height;
    Rows out;
    auto keep = [&](std::string s) { return out.images.emplace_back(std::move(s)).c_str(); };
    // A princess the game does not know stands in princess 1's pictures.
    const int princess = SelectionScene::charSelected >= 1 && SelectionScene::charSelected <= 3
                             ? SelectionScene::charSelected
                             : 1;
    for (const NodeRow& fixed : kLayout) {
        NodeRow row = fixed;
        const std::string_view name = row.name;
        if (row.index != 0) {
            if (row.index != princess) continue;
            row.index = 0;
        }
        if (const MakeupRow* m = makeupRow(name)) {
            if (*m->selected == 0) continue;
            row.image = keep(numbered(row.image, *m->selected));
        }
        if (name == "doneButton") row.offset.x -= pictureSize(row.image).width / 2;
        out.rows.push_back(row);
        if (name == "itemPanel") {
            // The lists, in the panel's space: a view of the panel's height,
            // wider than it; items bottom-up, each its height plus a gap above the last.
            const Size panel = pictureSize(kPanelImage);
            for (Category c : kListCreation) {
                const Kind& k = kKinds[c];
                out.rows.push_back(
                    {.name = k.list,
                     .shape = Shape::Scroll,
                     .size = {panel.width + 125, panel.height - 35},
                     .content = {k.content.width * w, k.content.height * h},
                     .scroll = ScrollView::Direction::Vertical,
                     .parent = "itemPanel",
                     .at = {-0.62f * panel.width + k.viewX, 0.07f * panel.height - 20},
                     .units = Units::Design,
                     .z = 12,
                     .visible = false});
                float y = 0.01f * h;
                for (int n = 1; n <= k.items; ++n) {
                    const char* image = keep(numbered(k.listPicture, n));
                    out.rows.push_back({.name = k.item,
                                        .index = n,
                                        .image = image,
                                        .parent = k.list,
                                        .at = {0.1f * w, y},
                                        .units = Units::Design,
                                        .anchor = {0, 0},
                                        .tag = n});
                    y += pictureSize(image).height + kItemGap;
                }
            }
        }
    }
    return out;
}

// Both the saving here and the finale build the path with this method, so the file name and the
// texture cache key agree.
std::string DressUpScene::picturePath(int princess) {
    static constexpr const char* kPictures[] = {"screenshot1.png", "screenshot2.png",
                                                "screenshot3.png"};
    if (princess < 1 || princess > 3) return {};
    return files::writablePath() + kPictures[princess - 1];
}

void DressUpScene::removeLeftoverPictureFiles() {
    if (files::writablePath().empty()) return;
    int removed = 0;
    for (int princess = 1; princess <= 3; ++princess)
        removed += files::removeLeftoverTemporaries(picturePath(princess));
    if (removed > 0) {
        log("dress-up: removed %d picture temporaries left by earlier runs in %s", removed,
            files::writablePath().c_str());
    }
}

void DressUpScene::resetRun() {
    gPraiseDraws.reset();
}

DressUpScene::DressUpScene() = default;
DressUpScene::~DressUpScene() = default;

bool DressUpScene::init() {
    if (!beginScreen()) return false;
    // The rows point into their images: kept while the layout lives.
    rows = layout();
    nodes = lunetta::Layout(this, rows.rows, w, h);
    showParticle();
    createStarParticle();

    // The princess blinks; the panel slides in; the buttons grow in turn.
    using lunetta::after;
    using lunetta::Ease;
    using lunetta::eased;
    closedEyes->runAction(lunetta::forever(
        {DelayTime::create(4), FadeIn::create(0.1), DelayTime::create(0.2), FadeOut::create(0.1)}));
    itemPanel->runAction(lunetta::slideAfter(1.5, nodes.to("itemPanel"), 0.5, Ease::BackOut));
    auto grow = [] { return eased(Ease::BackInOut, ScaleTo::create(0.2, 1.0f)); };
    button(Crowns)->runAction(after(0.5, grow()));
    button(Hairs)->runAction(after(1.0, grow()));
    button(Dresses)->runAction(
        after(1.5, Sequence::create({grow(), CallFunc::create(this, &DressUpScene::playOn)})));
    doneButton->runAction(lunetta::forever({ScaleTo::create(0.2, 0.8f), ScaleTo::create(0.1, 1.0f),
                                            ScaleTo::create(0.2, 0.8f), ScaleTo::create(0.1, 1.0f),
                                            DelayTime::create(1.0)}));
    buttonsReady = false;
    return finishScreen();
}

// The two emitters come after the room's rows.
// clang-format off
constexpr lunetta::Emission kSparkle{.life = 0, .gravity = Point{0, -400}};  // the definition's spread of lives carries the sparkles
constexpr lunetta::Emission kStarBurst{.startSize = 1, .endSize = 2, .duration = 1};
const NodeRow DressUpScene::kSparkleRow[] = {
    {.name = "sparkle", .into = lunetta::into<&DressUpScene::sparkle>, .shape = Shape::Emitter, .image = "Lunetta png/Dresses/star.plist", .at = {0.5f, 0.5f}, .z = 100, .emission = &kSparkle},
};
const NodeRow DressUpScene::kStarBurstRow[] = {
    {.name = "starBurst", .into = lunetta::into<&DressUpScene::starBurst>, .shape = Shape::Emitter, .image = "Lunetta png/Dresses/cloth_stars.plist", .at = {0.59974f, 0.561719f}, .z = 100, .scale = 0.2f, .emission = &kStarBurst},
};
// clang-format on

void DressUpScene::showParticle() {
    nodes.add(kSparkleRow);
}

void DressUpScene::createStarParticle() {
    nodes.add(kStarBurstRow);
}

Sprite* DressUpScene::button(Category c) const {
    return nodes.get<Sprite>(kKinds[c].button);
}

ScrollView* DressUpScene::listOf(Category c) const {
    return nodes.get<ScrollView>(kKinds[c].list);
}

void DressUpScene::onTouchesBegan(const TouchSet& touches) {
    using Check = lunetta::TouchCheck<DressUpScene, Category>;
    // Every check is made; none stops the others.
    // clang-format off
    static constexpr Check kDown[] = {
        {"done button", &DressUpScene::doneTapped, &DressUpScene::finish},
        {"hairs button", &DressUpScene::buttonTapped, &DressUpScene::openList, Hairs},
        {"dresses button", &DressUpScene::buttonTapped, &DressUpScene::openList, Dresses},
        {"crowns button", &DressUpScene::buttonTapped, &DressUpScene::openList, Crowns},
        {"crown item", &DressUpScene::itemTouched, &DressUpScene::rememberTouchDown, Crowns},
        {"dress item", &DressUpScene::itemTouched, &DressUpScene::rememberTouchDown, Dresses},
        {"hair item", &DressUpScene::itemTouched, &DressUpScene::rememberTouchDown, Hairs},
    };
    // clang-format on
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

bool DressUpScene::doneTapped(Point p, Category) {
    return allPicked() && !finished && lunetta::hit(doneButton, p);
}

void DressUpScene::finish(Point, Category) {
    finished = true;
    lunetta::completeStation(4);
    takescreenshot();
}

// The hairs and dresses buttons answer once all three have grown.
bool DressUpScene::buttonTapped(Point p, Category c) {
    return !finished && (c == Crowns || buttonsReady) && lunetta::hit(button(c), p);
}

bool DressUpScene::itemTouched(Point p, Category c) {
    return picksEnabled && itemAt(c, p) != 0;
}

void DressUpScene::rememberTouchDown(Point p, Category) {
    touchDownPoint = p;
}

int DressUpScene::itemAt(Category c, Point p) const {
    if (openCategory != c || !inWindow(listOf(c), p)) return 0;
    const Kind& k = kKinds[c];
    for (int n = 1; n <= k.items; ++n)
        if (lunetta::hit(nodes.node(k.item, n), p)) return n;
    return 0;
}

void DressUpScene::openList(Point, Category c) {
    Audio::instance().playEffect(kClick);
    showFace(neutralFace);
    openCategory = c;
    for (Category other : {Crowns, Dresses, Hairs})
        listOf(other)->setVisible(other == c);
    // Every item springs up from below its place. A spring still running
    // is replaced, so a second tap cannot leave an item short of its place.
    const Kind& k = kKinds[c];
    for (int n = 1; n <= k.items; ++n) {
        Node* item = nodes.node(k.item, n);
        const Point home = nodes.at(k.item, n);
        item->stopActionByTag(kSpringTag);
        item->setPosition(home.x, home.y - kSpringDrop);
        Action* spring =
            Sequence::create({lunetta::eased(lunetta::Ease::BackInOut, MoveTo::create(0.5, home)),
                              CallFunc::create(this, &DressUpScene::gridflagfun)});
        spring->setTag(kSpringTag);
        item->runAction(spring);
    }
}

void DressUpScene::onTouchesEnded(const TouchSet& touches) {
    using Check = lunetta::TouchCheck<DressUpScene, Category>;
    // clang-format off
    static constexpr Check kUp[] = {
        {"crown picked", &DressUpScene::itemTapped, &DressUpScene::pickItem, Crowns},
        {"dress picked", &DressUpScene::itemTapped, &DressUpScene::pickItem, Dresses},
        {"hair picked", &DressUpScene::itemTapped, &DressUpScene::pickItem, Hairs},
    };
    // clang-format on
    lunetta::runChecks(*this, kUp, touches.front()->location());
}

// A tap, not a scroll: up on an item near where the touch went down.
bool DressUpScene::itemTapped(Point q, Category c) {
    return picksEnabled && itemAt(c, q) != 0 && distance(q, touchDownPoint) < kTapSlop;
}

void DressUpScene::pickItem(Point q, Category c) {
    picksEnabled = false;
    showFace(smilingFace);
    const auto show = kKinds[c].show;
    (this->*show)(itemAt(c, q), q);
}

// Compares pointers, so passing one of the three shows that one and hides the other two.
void DressUpScene::showFace(Sprite* face) {
    for (Sprite* f : {neutralFace, smilingFace, finalFace})
        f->setVisible(f == face);
}

void DressUpScene::showhair(int n, Point from) {
    startPick(Hairs, n, from);
}
void DressUpScene::showCrown(int n, Point from) {
    startPick(Crowns, n, from);
}
void DressUpScene::showDress(int n, Point from) {
    startPick(Dresses, n, from);
}

void DressUpScene::startPick(Category c, int n, Point from) {
    const Kind& k = kKinds[c];
    pickedOnce[c] = true;
    lastPick[c] = n;

    Sprite* copy = Sprite::create(numbered(k.wornPicture, n));
    addChild(copy, 2);
    copy->setScale(0);
    copy->setPosition(from);
    const Point place = wornPlace(c);
    ActionInterval* path =
        c == Dresses ? static_cast<ActionInterval*>(MoveTo::create(0.5, place))
                     : BezierTo::create(0.7, {from, {kFlightBend.x * w, kFlightBend.y * h}, place});
    // Each copy takes itself off as it lands, so a pick made while another
    // flies cannot leave the first copy behind.
    flights.push_back({c, copy});
    copy->runAction(Sequence::create({path, CallFunc::create(this, k.landing),
                                      CallFunc::create([this, copy] { endFlight(copy); })}));
    copy->runAction(
        c == Hairs ? static_cast<Action*>(ScaleTo::create(0.7, 1.0f))
                   : Sequence::create({ScaleTo::create(0.25, 1.5f), ScaleTo::create(0.25, 1.0f)}));

    if (const char* sound = lunetta::pickVoice(n)) Audio::instance().playEffect(sound);
    if (allPicked()) {
        showFace(finalFace);
        doneButton->setVisible(true);
        lunetta::prepareScreen(lunetta::ScreenId::Finale);  // all the done button leads to
    }
    sparkle->reset();
    Audio::instance().playEffect(kSparkleSound);
}

void DressUpScene::hairset() {
    land(Hairs);
}
void DressUpScene::crownset() {
    land(Crowns);
}
void DressUpScene::dressset() {
    land(Dresses);
}

void DressUpScene::land(Category c) {
    wear(c);
    picksEnabled = true;
    starBurst->setPosition(worn[c]->position());
    starBurst->reset();
    createEffect();
}

void DressUpScene::wear(Category c) {
    const Kind& k = kKinds[c];
    if (k.replaces) nodes.node(k.replaces)->setVisible(false);
    if (worn[c]) worn[c]->removeFromParent();
    worn[c] = Sprite::create(numbered(k.wornPicture, lastPick[c]));
    worn[c]->setPosition(wornPlace(c));
    addChild(worn[c], k.wornZ);
}

Point DressUpScene::wornPlace(Category c) const {
    const char* starting = kKinds[c].replaces;
    return starting ? nodes.at(starting) : lunetta::inWindow(kCrownPlace, w, h);
}

void DressUpScene::endFlight(Sprite* copy) {
    std::erase_if(flights, [copy](const Flight& f) { return f.copy == copy; });
    copy->removeFromParent();
}

void DressUpScene::landFlights() {
    bool landed[kCategories] = {};
    for (const Flight& f : flights) {
        f.copy->stopAllActions();
        f.copy->removeFromParent();
        // Every copy of a kind lands as its last pick.
        if (!landed[f.category]) wear(f.category);
        landed[f.category] = true;
    }
    flights.clear();
}

void DressUpScene::createEffect() {
    // praise always points at a sprite here: the layout's row supplies the first one, off screen
    // to the right, and each call leaves its own for the next.
    praise->removeFromParent();
    const double r = praiseDraws().uniform();
    // Each k from 1 to 5 takes 20 of the 100 whole numbers. For r = 0.375 the product is 37.5, cut
    // to 37; 37 % 5 = 2, so k = 3.
    const int k = static_cast<int>(r * 100) % 5 + 1;
    praise = Sprite::create(numbered("Lunetta png/Dresses/text/%d.png", k));
    Audio::instance().playEffect(kSparkleSound);
    addChild(praise, 10);

    const Praise& p = kPraise[k - 1];
    const Size size = praise->contentSize();
    // For k = 3 the entry is {1, 0} with inset {0.5, 0}: in a window 768 wide, a picture 300 wide
    // starts at x = 768 - 150 = 618, y = 0.
    praise->setPosition(p.at.x * w - p.inset.x * size.width, p.at.y * h - p.inset.y * size.height);
    Action* first = nullptr;
    if (k == 1) {
        praise->setScale(0);
        first = ScaleTo::create(0.2, 1.0f);
    } else {
        first = MoveTo::create(0.2, {0.5f * w, 0.5f * h});
    }
    // Ends at scale 0 after 1.05 s. The sprite stays a child, so praise remains valid for
    // takescreenshot() and the next createEffect().
    praise->runAction(
        Sequence::create({first, ScaleTo::create(0.2, 0.5f), ScaleTo::create(0.2, 1.0f),
                          DelayTime::create(0.25), ScaleTo::create(0.2, 0.0f)}));
    Audio::instance().playEffect(p.voice);
}

void DressUpScene::takescreenshot() {
    landFlights();
    // The picture holds the princess alone, eyes open.
    for (Node* n : {static_cast<Node*>(background), static_cast<Node*>(doneButton),
                    static_cast<Node*>(itemPanel), static_cast<Node*>(praise),
                    static_cast<Node*>(categoryFrame)})
        n->setVisible(false);
    for (Category c : {Crowns, Dresses, Hairs})
        button(c)->setVisible(false);
    closedEyes->stopAllActions();
    closedEyes->setOpacity(0);

    RenderTexture* target = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    target->setPosition(0.5f * w, 0.5f * h);
    const std::string path = picturePath(SelectionScene::charSelected);
    target->begin();
    target->drawNode(Director::instance().runningScene());
    target->end();
    if (!path.empty()) {
        const bool existed = files::exists(path);
        if (!existed)
            log("File doest not exist at path......creating it...");
        else
            log("File alreay exist deleting previous first");
        // Read back now, as she is on screen; encoded and written off the
        // game thread. The new picture replaces the old one in one step (a
        // temporary file renamed over it), so a failed save keeps the old
        // file; the finale shows the new picture from the cache either way.
        target->saveToFileInBackground(path, [path, existed](bool saved) {
            if (existed) log("%s", path.c_str());
            if (!saved) logError("dress-up: the princess picture %s was not saved", path.c_str());
        });
        // Holds the new picture in the cache until the finale shows it.
        Sprite* picture = Sprite::create(path);
        picture->setPosition(0.5f * w, 0.5f * h + 50);
        picture->setVisible(false);
        addChild(picture, 7);
    }
    runAction(lunetta::after(0, CallFunc::create(this, &DressUpScene::GotoLevelSelection)));
}

// To the finale.
void DressUpScene::GotoLevelSelection() {
    lunetta::changeScreen(lunetta::ScreenId::Finale);
}

void DressUpScene::onBackKey() {
    lunetta::changeScreen(lunetta::ScreenId::Makeup);
}

void DressUpScene::playOn() {
    buttonsReady = true;
}

// Called once per item, so opening the crowns list brings seven calls; setting the flag again
// changes nothing. Until the first of them picksEnabled is false, so no pick is possible before a
// list has sprung up.
void DressUpScene::gridflagfun() {
    picksEnabled = true;
}
