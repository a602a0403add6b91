/*
 * Drives the title screen with synthetic touches, the back key and application lifecycle calls,
 * then checks the recorded engine events and the state of the scene. The fixture brings the game
 * to MainScene and empties the recorder, so a test's event counts cover only what happened after
 * set-up. Button tests first wait about 3.5 s, because a picture is hit where it stands now and
 * not where its entrance will end.
 */
#include <algorithm>

#include "MainScene.h"
#include "SceneTest.h"
#include "eng/Application.h"
#include "eng/Audio.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {
class TitleTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        storeConsent();
        launch();
        // At 60 ticks per second 0.2 s is 12 ticks, after which MainScene must be up or the test
        // stops here.
        tick(ticksFor(0.2));
        ASSERT_EQ(screen(), "MainScene");
        events.clear();
    }
    // Where a picture will stand once its entrance is over.
    static Point landed(const char* name) { return landingOf(MainScene::layout(), name); }
};
}  // namespace

TEST_F(TitleTest, ButtonsCannotBeHitBeforeTheirEntrance) {
    const Point play = landed("playButton");
    wait(2.9);
    tap(play);  // the play button is still below the screen
    EXPECT_EQ(screen(), "MainScene");
    // The same point missed at 2.9 s and must hit 0.7 s later, so the two waits bracket the end of
    // the button's entrance.
    wait(0.7);
    tap(play);
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "crossfade 0");
    EXPECT_EQ(screen(), "SelectionScene");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"sounds/btn_click.wav"});
}

TEST_F(TitleTest, StoreAndPrivacyButtons) {
    tapImage("mainscene/quillmoth.png");  // works at once
    wait(3.5);
    tap(landed("moreGamesButton"));
    tap(landed("rateButton"));
    EXPECT_EQ(hostCalls(),
              (std::vector<std::string>{"openURL https://www.quillmoth.com/privacy/account-4.html",
                                        "openURL market://search?q=pub:Quillmoth",
                                        "openURL market://details?id=com.quillmoth.lunetta"}));
}

TEST_F(TitleTest, QuitDialogOpensWithTheBackKeyAndAnswersOnlyWhenFullyOpen) {
    wait(3.5);
    pressBack();
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"showChartBoostInterstital quit"});
    Sprite* dialog = find("mainscene/are-you-sure-you-to-quit.png");
    ASSERT_NE(dialog, nullptr);
    tapImage("mainscene/no.png");  // still opening: ignored
    wait(0.3);
    // Full scale shows that the early tap on No did not start closing the dialog.
    EXPECT_FLOAT_EQ(dialog->scaleX(), 1.0f);
    pressBack();  // replays the pop and asks again
    EXPECT_EQ(hostCalls().size(), 2u);
    wait(0.3);
    tapImage("mainscene/no.png");
    wait(0.2);
    // A closed dialog is scaled to zero but stays in the scene, so this pointer can still be read.
    EXPECT_FLOAT_EQ(dialog->scaleX(), 0.0f);
    EXPECT_EQ(events.count(EventKind::AppEnd), 0u);
    pressBack();
    wait(0.3);
    tapImage("mainscene/yes.png");
    EXPECT_EQ(events.count(EventKind::AppEnd), 1u);
}

TEST_F(TitleTest, ATapOnTheDialogsNoAndThePlayButtonDoesBoth) {
    wait(3.5);
    pressBack();
    wait(0.3);
    Sprite* no = find("mainscene/no.png");
    Sprite* play = find("mainscene/button.png");
    ASSERT_TRUE(no && play);
    // A point inside both pictures, if their boxes overlap on screen.
    const Size ns = no->contentSize();
    // The No picture's own rectangle is carried through all its parents to the screen, so it can
    // be compared with the play button's box.
    const Rect noBox = no->nodeToWorldTransform().apply(Rect{0, 0, ns.width, ns.height});
    const Rect playBox = play->boundingBox();
    ASSERT_TRUE(noBox.intersectsRect(playBox)) << "the layout must let one tap hit both";
    // The middle of the overlap: x ranges 100 to 300 and 200 to 500 share 200 to 300, giving 250.
    const Point p{
        (std::max(noBox.minX(), playBox.minX()) + std::min(noBox.maxX(), playBox.maxX())) / 2,
        (std::max(noBox.minY(), playBox.minY()) + std::min(noBox.maxY(), playBox.maxY())) / 2};
    // No Ended phase follows, since both buttons act on touch down; the two sounds show that both
    // reacted.
    touch(TouchPhase::Began, p);
    tick();
    EXPECT_EQ(soundsPlayed().size(), 2u);
    EXPECT_EQ(screen(), "SelectionScene");
}

TEST_F(TitleTest, BackgroundAndForegroundPauseAndResumeMusicAndLoops) {
    Audio& audio = Audio::instance();
    const unsigned loop = audio.playEffect("sounds/btn_click.wav", true);
    eng::Application::instance()->applicationDidEnterBackground();
    EXPECT_EQ(audio.music().status, MusicStatus::Paused);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Paused);
    EXPECT_FALSE(director().isAnimating());
    eng::Application::instance()->applicationWillEnterForeground();
    EXPECT_EQ(audio.music().status, MusicStatus::Playing);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
    EXPECT_TRUE(director().isAnimating());
}

TEST_F(TitleTest, SecondRendererInitialisationRestoresOnly) {
    wait(1);
    Scene* running = director().runningScene();
    const Application* app = Application::instance();
    restoreContext();
    EXPECT_EQ(Application::instance(), app);
    EXPECT_EQ(director().runningScene(), running);
    EXPECT_EQ(events.count(EventKind::Notification, "event_come_to_foreground"), 1u);
    // The recorder was emptied in set-up, so zero means no music event since then.
    EXPECT_EQ(events.count(EventKind::Music), 0u);  // neither restarted nor rewound
}
