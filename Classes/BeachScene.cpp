/*
 * Builds and runs the closing castle screen from a table of node rows. The static layout method
 * picks the rows that apply to the selected princess, and init turns them into nodes, adds the
 * confetti emitters and starts the movements. From then on actions and a repeating timer drive the
 * bee and the confetti, while touches turn her picture, open web pages or leave. Her picture is
 * found by the file path that the dress-up room saves under, and that path also serves as the
 * texture cache key.
 */
#include "BeachScene.h"

#include "DressUpScene.h"
#include "Links.h"
#include "Motion.h"
#include "RescueHelpers.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "eng/Audio.h"
#include "eng/Files.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"

using namespace eng;
using lunetta::NodeRow;
using lunetta::Shape;
using lunetta::Units;

namespace {
constexpr const char* kClick = "sounds/click.mp3";
constexpr const char* kTurnSound = "sounds/btn_click.wav";

constexpr lunetta::Emission kConfettiFall{.rate = 200,
                                          .startSize = 10,
                                          .endSize = 40,
                                          .startColor = Color4F{1, 1, 1, 1},
                                          .endColor = Color4F{1, 1, 1, 1},
                                          .additive = false};
}  // namespace

// Creates no nodes, but the result depends on when it is called: it reads the current selection,
// the texture cache and the disk.
BeachScene::Rows BeachScene::layout() {
    using lunetta::into;
    // The picture rows take her file at runtime; the buttons start off screen.
    // clang-format off
    static constexpr NodeRow kLayout[] = {
        {.name = "background", .image = "last castle scene/Castle-Inside.png", .at = {0.5f, 0.5f}},
        {.name = "princessPicture", .into = into<&BeachScene::princessPicture>, .parent = "background", .at = {365.45026f, 502.09656f}, .units = Units::Design, .z = 2},
        {.name = "hitArea", .into = into<&BeachScene::hitArea>, .shape = Shape::Rect, .size = {150, 650}, .parent = "princessPicture", .at = {365.45026f, 502.09656f}, .units = Units::Design, .z = 1, .visible = false},
        {.name = "replayButton", .into = into<&BeachScene::replayButton>, .image = "mainscene/replay.png", .at = {96.66673f, 1408.875f}, .to = {693.66675f, 650.875f}, .units = Units::Design},
        {.name = "moreGamesButton", .into = into<&BeachScene::moreGamesButton>, .image = "mainscene/moregames.png", .at = {99.49997f, 1123.9375f}, .to = {698.5f, 343.9375f}, .units = Units::Design, .scale = 1.15f},
        {.name = "rateButton", .into = into<&BeachScene::rateButton>, .image = "mainscene/b3.png", .at = {135.33334f, -1259}, .to = {697.3334f, 493}, .units = Units::Design},
        {.name = "bee", .into = into<&BeachScene::bee>, .shape = Shape::Frame, .atlas = "last castle scene/castleBee.plist", .image = "co1.png", .at = {0.73698f, 0.58125f}, .to = {0.276563f, 0.680859f}},
    };
    // clang-format on
    Rows out;
    // The path is empty for a selection outside 1 to 3, and the finale then has no picture.
    // Selection 2 gives screenshot2.png in the writable folder.
    const std::string path = DressUpScene::picturePath(SelectionScene::charSelected);
    // Served from the cache when the dress-up room has just loaded it.
    if (!path.empty() &&
        (TextureCache::instance().textureForKey(path) != nullptr || files::exists(path)))
        out.picture = std::make_shared<const std::string>(path);
    for (const NodeRow& fixed : kLayout) {
        // The table is constant, so the runtime image goes into a copy of the row.
        NodeRow row = fixed;
        const std::string_view name = row.name;
        // The hit area is a child of the picture, so the two rows are kept or dropped together.
        if (name == "princessPicture" || name == "hitArea") {
            if (!out.picture) continue;
            // The row holds a bare pointer into the shared string. Moving or copying Rows leaves
            // that string where it is, so the pointer stays good as long as one owner remains.
            if (name == "princessPicture") row.image = out.picture->c_str();
        }
        out.rows.push_back(row);
    }
    return out;
}

BeachScene::BeachScene() = default;
BeachScene::~BeachScene() = default;

bool BeachScene::init() {
    if (!beginScreen()) return false;
    // The rows point into her picture's path: kept while the layout lives.
    rows = layout();
    nodes = lunetta::Layout(this, rows.rows, w, h);
    // Kept so that leave() drops the key this screen was built with, even if the selection has
    // changed since.
    picturePath = DressUpScene::picturePath(SelectionScene::charSelected);

    using lunetta::Ease;
    replayButton->runAction(lunetta::pulse({.scaleX = 0.9f, .scaleY = 0.9f, .pause = 2.0}));
    // Has to run before showParticles() below, which uses the emitters without a null test.
    createParticle();
    rateButton->runAction(lunetta::slideAfter(1.0, nodes.to("rateButton"), 0.5, Ease::BackOut));
    moreGamesButton->runAction(
        lunetta::slideAfter(1.0, nodes.to("moreGamesButton"), 0.5, Ease::BackOut));

    // To the left, turn, down to the right, turn back; the next round starts from there.
    const lunetta::Patrol flight{.wait = 0.5,
                                 .away = nodes.to("bee"),
                                 .out = 1.0,
                                 .rest = 0.2,
                                 .faceAway = true,
                                 .home = lunetta::inWindow(kBeeBack, w, h),
                                 .back = 2.0,
                                 .restHome = 0.2,
                                 .faceHome = false};
    // The way back ends lower than the bee's first place: it starts at height 0.58125, flies out
    // to 0.680859 and returns to 0.38125, so only the first round starts from the higher point.
    bee->runAction(lunetta::patrol(flight, this, &BeachScene::fly4start, &BeachScene::fly4stop));

    // Confetti at once, at 1.0 s and every 3.0 s after; the replay button comes down.
    showParticles();
    replayButton->runAction(MoveTo::create(0.5, nodes.to("replayButton")));
    runAction(lunetta::after(1.0, CallFunc::create([this] {
                                 showParticles();
                                 // The timer first fires a full interval after it is set, hence
                                 // the direct call before it. Bursts come at 0, 1, 4 and 7
                                 // seconds, and so on.
                                 schedule(&BeachScene::particlesAgain, 3.0f);
                             })));
    return finishScreen();
}

// The confetti comes after the finale's rows, above the screen.
// clang-format off
const NodeRow BeachScene::kConfettiRows[4] = {
    {.name = "confetti", .index = 1, .into = lunetta::into<&BeachScene::confetti>, .shape = Shape::Emitter, .image = kConfetti[0], .at = {320, 1500}, .units = Units::Design, .z = 100, .emission = &kConfettiFall},
    {.name = "confetti", .index = 2, .into = lunetta::into<&BeachScene::confetti>, .shape = Shape::Emitter, .image = kConfetti[1], .at = {320, 1500}, .units = Units::Design, .z = 100, .emission = &kConfettiFall},
    {.name = "confetti", .index = 3, .into = lunetta::into<&BeachScene::confetti>, .shape = Shape::Emitter, .image = kConfetti[2], .at = {320, 1500}, .units = Units::Design, .z = 100, .emission = &kConfettiFall},
    {.name = "confetti", .index = 4, .into = lunetta::into<&BeachScene::confetti>, .shape = Shape::Emitter, .image = kConfetti[3], .at = {320, 1500}, .units = Units::Design, .z = 100, .emission = &kConfettiFall},
};
// clang-format on

void BeachScene::createParticle() {
    nodes.add(kConfettiRows);
}

void BeachScene::showParticles() {
    // Restarts the same four emitters, so repeated bursts add no nodes. Each slot of the array
    // must have been filled by kConfettiRows.
    for (const auto& c : confetti)
        c->reset();
}

void BeachScene::particlesAgain(float) {
    showParticles();
}

void BeachScene::fly4start() {
    lunetta::flapWings(*this, bee, "co%d.png");
}

void BeachScene::fly4stop() {
    lunetta::restWings(bee);
}

void BeachScene::createStarParticle() {}

void BeachScene::onTouchesBegan(const TouchSet& touches) {
    // Only the first touch of the event counts; further fingers landing with it are ignored.
    const Point p = touches.front()->location();
    using lunetta::tapped;
    // Every test is made; none stops the others.
    if (tapped(replayButton, p, kClick)) leave();
    // The hit area is hidden: only where it lies counts, in her picture's space.
    if (hitArea && lunetta::hit(hitArea, p)) {
        Audio::instance().playEffect(kTurnSound);
        // Needs no null test of its own, because a hit area exists only along with the picture. A
        // second tap turns her back.
        princessPicture->setFlippedX(!princessPicture->isFlippedX());
    }
    if (tapped(rateButton, p, kClick)) openURL(lunetta::links::kRatePage);
    if (tapped(moreGamesButton, p, kClick)) openURL(lunetta::links::kMoreGamesPage);
}

void BeachScene::onBackKey() {
    leave();
}

void BeachScene::leave() {
    // The same princess has the same path on the next visit, and layout() accepts a cached texture
    // without looking at the file. An entry left here could bring back the old picture.
    TextureCache::instance().removeTextureForKey(picturePath);
    lunetta::changeScreen(lunetta::ScreenId::Selection);
}
