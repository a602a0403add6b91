/*
 * Checks the closing screen: the princess picture it loads, the confetti, the bee and the buttons
 * that lead out. A test puts a picture file where DressUpScene::picturePath() points, either
 * painted by writePicture() or made by playing the dress-up room in dressAndFinish(), then enters
 * the finale and compares what is drawn with that file. SelectionScene::charSelected links the
 * steps: it is set before the scene is built, and picture() reads it again to find the sprite. In
 * the timed tests each wait adds to the ones before it.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BeachScene.h"
#include "DressUpScene.h"
#include "MakeupScene.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
#include "eng/RenderTexture.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {

constexpr const char* kDone = "spa/grid/next.png";
// About where the princess's hit area stands when her picture is there.
constexpr Point kWhereSheWouldStand{365, 500};

std::string numbered(const char* pattern, int n) {
    char s[128];
    std::snprintf(s, sizeof s, pattern, n);
    return s;
}

class FinaleTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // These are statics that outlive a test, so they are set back to 1 each time; a leftover
        // choice would change how the dress-up room draws her.
        for (int* s : {&MakeupScene::crownselected, &MakeupScene::earringselected,
                       &MakeupScene::cheekshadeselected, &MakeupScene::lipstickselected,
                       &MakeupScene::eyeshadeselected})
            *s = 1;
        // Consent has to be stored before the launch looks for it; the 0.2 s then carry the app
        // past the consent screen, so the tests swap scenes from a settled state.
        storeConsent();
        launch();
        wait(0.2);
    }
    // The finale of a princess, entered as the dress-up room enters it.
    void openFinale(int princess) {
        SelectionScene::charSelected = princess;
        director().replaceScene(BeachScene::scene());
        tick();
        ASSERT_EQ(screen(), "BeachScene");
        // Drops what the entry itself recorded, so a test sees only the events that come after it.
        events.clear();
    }
    // The dress-up room for a princess: a hair, a crown and a dress, then done.
    void dressAndFinish(int princess, int dress) {
        SelectionScene::charSelected = princess;
        director().replaceScene(DressUpScene::scene());
        tick();
        ASSERT_EQ(screen(), "DressUpScene");
        wait(2.0);
        // Button 2 opens the hairs, 1 the crowns and 3 the dresses. The room shows its done button
        // only once all three kinds have been picked. Hair and crown stay fixed, so two finishes
        // with the same princess differ by the dress alone.
        const struct {
            int button;
            std::string item;
        } picks[] = {{2, "Lunetta png/Dresses/hairs/grid/Hair 2.png"},
                     {1, "Lunetta png/Dresses/crown/grid/3.png"},
                     {3, numbered("Lunetta png/Dresses/dresses/grid/%d.png", dress)}};
        for (const auto& p : picks) {
            tapImage(numbered("Lunetta png/Dresses/Selection grid/%d.png", p.button));
            wait(0.6);
            tapImage(p.item);
            wait(0.8);
        }
        wait(3.0);
        // The done button (the praise placeholder shows the same picture, off screen).
        for (int n = 1; Sprite* s = find(kDone, n); ++n)
            if (s->position().x < 768) {
                const Point at = centreOf(s);  // the room is gone after the press
                press(at);
                release(at);
                break;
            }
        // Also catches a done button that was not found: the loop then ends without a press and
        // the room is still on screen.
        ASSERT_EQ(screen(), "BeachScene");
    }
    // A picture file as the dress-up room leaves one: transparent, a block of
    // one colour where she stands.
    static Image writePicture(int princess, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Image img(768, 1024);
        for (int y = 150; y < 950; ++y)
            for (int x = 290; x < 480; ++x) {
                std::uint8_t* p = img.pixel(x, y);
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        const auto png = encodePng(img);
        const std::string path = DressUpScene::picturePath(princess);
        EXPECT_TRUE(png && files::writeFileAtomically(path, png->data(), png->size()));
        return img;
    }
    static Image filePicture(int princess) {
        const auto bytes = files::readFile(DressUpScene::picturePath(princess));
        EXPECT_TRUE(bytes);
        auto img = bytes ? decodePng(bytes->data(), bytes->size()) : std::nullopt;
        return img ? *img : Image{};
    }
    // The princess picture on screen, or null.
    Sprite* picture() { return find(DressUpScene::picturePath(SelectionScene::charSelected)); }
    // Pixels that differ between two pictures (alpha, or colour where opaque).
    static int differences(const Image& a, const Image& b) {
        // -1 fails both a check for 0 and one for more than 1000, so pictures of unequal size pass
        // neither as the same nor as different.
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
            // One step of rounding is let through: alpha 255 against 254 counts as equal, 255
            // against 253 differs. Colour is compared only where `a` is opaque, and a pixel counts
            // once however many of its channels differ.
            bool differs = std::abs(a.rgba[i + 3] - b.rgba[i + 3]) > 1;
            for (int c = 0; c < 3 && a.rgba[i + 3] == 255; ++c)
                differs = differs || std::abs(a.rgba[i + c] - b.rgba[i + c]) > 1;
            n += differs;
        }
        return n;
    }
    // Where the hit area's row puts a point, offset by (dx, dy), on screen.
    Point onPrincess(float dx = 0, float dy = 0) {
        const BeachScene::Rows rows = BeachScene::layout();
        const Point at = placeOf(rows.rows, "hitArea");
        return picture()->convertToWorldSpace({at.x + dx, at.y + dy});
    }
    std::vector<ParticleSystem*> confetti() {
        std::vector<ParticleSystem*> out;
        // The emitters are direct children of the scene's first child. Their order is kept,
        // because the confetti test matches them to kConfetti by index.
        for (Node* n : director().runningScene()->children().front()->children())
            if (auto* ps = dynamic_cast<ParticleSystem*>(n)) out.push_back(ps);
        return out;
    }
};

TEST_F(FinaleTest, EachPrincessSeesHerOwnLatestPictureAndLeavingDropsItFromTheCache) {
    // Both files exist before either finale opens, in different colours, so loading the wrong
    // princess's picture would show up as a difference.
    const Image one = writePicture(1, 240, 120, 160);
    const Image three = writePicture(3, 100, 180, 240);
    for (auto [princess, file] : {std::pair{1, &one}, {3, &three}}) {
        openFinale(princess);
        ASSERT_NE(picture(), nullptr) << princess;
        EXPECT_EQ(differences(scene_tests::drawnAlone(picture()), *file), 0) << princess;
        pressBack();
    }

    // Princess 2 from the dress-up room, twice with different dresses, the
    // replay button in between.
    dressAndFinish(2, 1);
    const std::string path = DressUpScene::picturePath(2);
    const Image first = filePicture(2);
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(differences(scene_tests::drawnAlone(picture()), first), 0);
    wait(1.0);
    tap(landingOf(BeachScene::layout().rows, "replayButton"));
    EXPECT_EQ(screen(), "SelectionScene");
    // The texture is cached under the file's path, which the next finish uses again; left in
    // place, it could hide the new dress behind the old picture.
    EXPECT_EQ(TextureCache::instance().textureForKey(path), nullptr);

    dressAndFinish(2, 3);
    const Image second = filePicture(2);
    // Gives the next check its meaning: if both dresses made the same picture, a stale one would
    // pass too.
    EXPECT_GT(differences(first, second), 1000);  // another dress
    EXPECT_EQ(differences(scene_tests::drawnAlone(picture()), second), 0);
    pressBack();
    EXPECT_EQ(TextureCache::instance().textureForKey(path), nullptr);
    // The other princesses' pictures are as they were.
    EXPECT_EQ(differences(filePicture(1), one), 0);
}

TEST_F(FinaleTest, TappingHerTurnsHerAndBackOnlyInsideHerHitArea) {
    // The hit area reaches 75 to each side of its centre and 325 up and down, so offsets of 80 and
    // 330 miss by 5, while (-70, 300) is inside.
    writePicture(2, 240, 120, 160);
    openFinale(2);
    wait(0.5);
    Sprite* pic = picture();
    ASSERT_NE(pic, nullptr);
    // Just outside each side of the 150 x 650 hit area, though on her picture.
    for (Point off : {Point{-80, 0}, Point{80, 0}, Point{0, 330}, Point{0, -330}})
        tap(onPrincess(off.x, off.y));
    EXPECT_FALSE(pic->isFlippedX());
    // Needed beside the flip check: two taps that both turned her would cancel out and leave her
    // unflipped.
    EXPECT_TRUE(soundsPlayed().empty());

    tap(onPrincess(-70, 300));
    EXPECT_TRUE(pic->isFlippedX());
    tap(onPrincess());
    EXPECT_FALSE(pic->isFlippedX());
    EXPECT_EQ(soundsPlayed(),
              (std::vector<std::string>{"sounds/btn_click.wav", "sounds/btn_click.wav"}));
    EXPECT_EQ(screen(), "BeachScene");
}

TEST_F(FinaleTest, WithoutHerPictureFileTheCastleShowsAloneAndNothingBreaks) {
    SelectionScene::charSelected = 3;
    // Cleared before the entry, unlike in openFinale(), which clears afterwards: a missing-asset
    // report raised while the scene loads must still be there for the count below.
    events.clear();
    director().replaceScene(BeachScene::scene());
    tick();
    EXPECT_NE(find("last castle scene/Castle-Inside.png"), nullptr);
    EXPECT_EQ(node(DressUpScene::picturePath(3)), nullptr);
    EXPECT_EQ(events.count(EventKind::AssetMissing), 0u);
    wait(1.0);
    tap(kWhereSheWouldStand);
    EXPECT_TRUE(soundsPlayed().empty());
    wait(4.0);
    tap(landingOf(BeachScene::layout().rows, "replayButton"));
    EXPECT_EQ(screen(), "SelectionScene");
}

TEST_F(FinaleTest, ConfettiAtOnceThenAt1And4And7Seconds) {
    openFinale(1);
    tick();  // the first tick on screen
    const std::vector<ParticleSystem*> emitters = confetti();
    ASSERT_EQ(emitters.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const ParticleSystem* c = emitters[i];
        EXPECT_EQ(c->definitionPath(), BeachScene::kConfetti[i]);
        EXPECT_EQ(c->emissionRate(), 200.0f);
        EXPECT_EQ(c->startSize(), 10.0f);
        EXPECT_EQ(c->endSize(), 40.0f);
        EXPECT_EQ(c->startColor(), (Color4F{1, 1, 1, 1}));
        EXPECT_EQ(c->endColor(), (Color4F{1, 1, 1, 1}));
        EXPECT_FALSE(c->isBlendAdditive());
        EXPECT_TRUE(c->isEmitting()) << i;
        EXPECT_GT(c->particleCount(), 0u) << i;
    }
    // A reset clears every particle, so each emitter is empty for a tick.
    std::vector<int> resets;
    // `t` starts after the first tick on screen, so 1 s falls at 60 - 1 = 59, 4 s at 239 and 7 s
    // at 419. The loop runs on to 8 s, so an extra reset within that time would be counted as
    // well.
    for (int t = 1; t <= 8 * 60; ++t) {
        tick();
        int empty = 0;
        for (const ParticleSystem* c : emitters)
            empty += c->particleCount() == 0;
        if (empty > 0) {
            EXPECT_EQ(empty, 4) << t;  // all four at once
            resets.push_back(t);
        }
    }
    ASSERT_EQ(resets.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(resets[k], 59 + 180 * k, 1) << k;
}

TEST_F(FinaleTest, TheStoreButtonsAnswerOnlyOnceOnScreen) {
    openFinale(1);
    const BeachScene::Rows rows = BeachScene::layout();
    // The taps go to the landing points both times, so only the time differs: at 0.9 s the buttons
    // must stay silent, and 0.6 s later they must answer.
    wait(0.9);
    tap(landingOf(rows.rows, "rateButton"));
    tap(landingOf(rows.rows, "moreGamesButton"));
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_TRUE(soundsPlayed().empty());
    wait(0.6);
    tap(landingOf(rows.rows, "rateButton"));
    tap(landingOf(rows.rows, "moreGamesButton"));
    EXPECT_EQ(hostCalls(),
              (std::vector<std::string>{"openURL market://details?id=com.quillmoth.lunetta",
                                        "openURL market://search?q=pub:Quillmoth"}));
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"sounds/click.mp3", "sounds/click.mp3"}));
    EXPECT_EQ(screen(), "BeachScene");
}

TEST_F(FinaleTest, ReplayAndTheBackKeyGoToTheSelection) {
    writePicture(1, 240, 120, 160);
    const std::string path = DressUpScene::picturePath(1);
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay);
        openFinale(1);
        // Without this, the null check after leaving would pass even if the picture had never been
        // cached.
        ASSERT_NE(TextureCache::instance().textureForKey(path), nullptr);
        events.clear();
        if (replay) {
            wait(0.5);  // the button has come down
            tap(landingOf(BeachScene::layout().rows, "replayButton"));
            EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/click.mp3"});
        } else {
            pressBack();
        }
        EXPECT_EQ(screen(), "SelectionScene");
        EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "fade 0");
        EXPECT_EQ(TextureCache::instance().textureForKey(path), nullptr);
    }
}

TEST_F(FinaleTest, TheBeeFliesLeftTurnsAndFliesDownRightWingsBeatingOnlyInFlight) {
    openFinale(1);
    const BeachScene::Rows rows = BeachScene::layout();
    Sprite* bee = node("co1.png");
    ASSERT_NE(bee, nullptr);
    auto& frames = SpriteFrameCache::instance();
    const SpriteFrame* up = frames.spriteFrameByName("co1.png");
    const SpriteFrame* down = frames.spriteFrameByName("co2.png");
    // Both frames show within 0.3 s of flight; none changes at rest.
    auto framesSeen = [&](double seconds) {
        bool seen[2] = {};
        // Looks before each tick and moves the game on by `seconds`, so every call counts towards
        // the times noted below. A result of 1 means a single frame throughout, 2 that the wings
        // beat.
        for (int t = 0; t < ticksFor(seconds); ++t, tick()) {
            seen[0] = seen[0] || bee->isFrameDisplayed(up);
            seen[1] = seen[1] || bee->isFrameDisplayed(down);
        }
        return seen[0] + seen[1];
    };
    auto near = [](Point a, Point b) {
        return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
    };
    const Size win = director().winSize();
    const Point back{BeachScene::kBeeBack.x * win.width, BeachScene::kBeeBack.y * win.height};

    EXPECT_TRUE(near(bee->position(), placeOf(rows.rows, "bee")));
    EXPECT_EQ(framesSeen(0.45), 1);  // waiting
    // Steps over the moment of take-off, as the later 0.1 s waits step over the turns, so that no
    // sample sits on a boundary.
    wait(0.1);
    EXPECT_EQ(framesSeen(0.3), 2);  // flying left, unturned
    EXPECT_FALSE(bee->isFlippedX());
    wait(0.7);  // 1.55 s: arrived
    EXPECT_TRUE(near(bee->position(), landingOf(rows.rows, "bee")));
    EXPECT_EQ(framesSeen(0.1), 1);
    wait(0.1);  // 1.75 s: turned, flying down right
    EXPECT_TRUE(bee->isFlippedX());
    EXPECT_EQ(framesSeen(0.3), 2);
    wait(1.7);  // 3.75 s
    EXPECT_TRUE(near(bee->position(), back));
    EXPECT_EQ(framesSeen(0.1), 1);
    wait(0.1);  // 3.95 s: turned back; the next round starts from here
    EXPECT_FALSE(bee->isFlippedX());
    // The samples below run from 4.45 s to 4.75 s, by when the bee must be in flight again and
    // away from `back`.
    wait(0.5);
    EXPECT_EQ(framesSeen(0.3), 2);
    EXPECT_FALSE(near(bee->position(), back));
}

}  // namespace
