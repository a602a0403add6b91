/*
 * Runs the app from launch through the consent screen and checks when it lets the player on, what
 * it stores and what it asks of the host. Each test starts with launch(); the one for a later
 * launch calls storeConsent() first, because the stored answer decides whether the popup appears.
 * From there the tests move time with wait() and tick(), tap, and read the outcome from screen(),
 * hostCalls() and the recorded events.
 */
#include <algorithm>

#include "SceneTest.h"
#include "eng/RenderTexture.h"
#include "eng/Settings.h"
#include "eng/Texture.h"

using namespace eng;
using scene_tests::SceneTest;

namespace {
using ConsentTest = SceneTest;
// Off the popup: near the bottom left and the top right corners.
constexpr Point kOffThePopup[] = {{50, 50}, {700, 1000}};
int bannerCalls(const std::vector<std::string>& calls) {
    return static_cast<int>(
        std::count(calls.begin(), calls.end(), "setAdmobBannerVisibility true"));
}
}  // namespace

TEST_F(ConsentTest, FirstLaunchAsksUntilAgreed) {
    launch();
    EXPECT_EQ(screen(), "GDPRScene");
    Sprite* popup = find("GDPRView/gdpr_popup.png");
    ASSERT_NE(popup, nullptr);
    const float startY = popup->position().y;
    wait(0.35);
    EXPECT_NE(popup->position().y, startY);  // sliding in, with back-in-out easing
    wait(0.35);
    EXPECT_NEAR(popup->position().y, 512, 0.5);
    // Taps elsewhere and the back key change nothing.
    for (const Point p : kOffThePopup)
        tap(p);
    pressBack();
    // Far longer than the 0.2 s after which a launch with stored consent moves on, so a timer that
    // ignored the missing answer would show here.
    wait(5);
    EXPECT_EQ(screen(), "GDPRScene");
    EXPECT_FALSE(Settings::instance().getBool("UserConsent"));
    EXPECT_EQ(bannerCalls(hostCalls()), 0);

    tapImage("GDPRView/i_agree.png");
    EXPECT_EQ(screen(), "MainScene");
    const auto changes = events.of(EventKind::ScreenChange);
    EXPECT_EQ(changes.back().detail, "none");  // no transition
    EXPECT_EQ(bannerCalls(hostCalls()), 1);
    // Stored and already on disk.
    Settings::instance().open(dataDir);
    EXPECT_TRUE(Settings::instance().getBool("UserConsent"));
}

TEST_F(ConsentTest, TheBackdropIsAnOpaqueBlackWindow) {
    launch();
    wait(0.7);
    // Drawn over magenta, the screen is black only where the backdrop is.
    RefPtr<RenderTexture> shot(RenderTexture::create(768, 1024));
    ASSERT_TRUE(shot);
    shot->beginWithClear(1, 0, 1, 1);
    shot->drawNode(director().runningScene());
    shot->end();
    const std::vector<std::uint8_t> px = shot->texture()->readPixels();  // bottom row first
    // Four bytes a pixel. A short buffer must stop the test, since the loop reads up to the last
    // pixel: (767, 1023) starts at (1023 * 768 + 767) * 4 = 3145724 and ends at 3145728, the full
    // size.
    ASSERT_EQ(px.size(), 768u * 1024u * 4u);
    for (const Point p : {Point{0, 0}, Point{767, 1023}, Point{0, 1023}, Point{767, 0},
                          Point{384, 100}, Point{384, 900}, Point{30, 512}}) {
        const std::size_t at =
            (static_cast<std::size_t>(p.y) * 768 + static_cast<std::size_t>(p.x)) * 4;
        EXPECT_EQ(std::vector<int>(px.begin() + at, px.begin() + at + 4),
                  (std::vector<int>{0, 0, 0, 255}))
            << p.x << "," << p.y;
    }
}

TEST_F(ConsentTest, LaterLaunchPassesOnAfterAFifthOfASecond) {
    storeConsent();
    launch();
    EXPECT_EQ(screen(), "GDPRScene");
    EXPECT_EQ(find("GDPRView/gdpr_popup.png"), nullptr);
    // Stops one tick short of the delay, so the single tick below pins the change to its exact
    // moment.
    tick(ticksFor(0.2) - 1);
    EXPECT_EQ(screen(), "GDPRScene");
    tick();
    EXPECT_EQ(screen(), "MainScene");
    EXPECT_EQ(events.of(EventKind::ScreenChange).back().detail, "none");
    wait(10);
    EXPECT_EQ(bannerCalls(hostCalls()), 1);
}

TEST_F(ConsentTest, PrivacyButtonOpensThePageOfAccountFour) {
    launch();
    wait(1);
    tapImage("GDPRView/privacy_policy.png");
    const auto calls = hostCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "openURL https://www.quillmoth.com/privacy/account-4.html");
    EXPECT_EQ(screen(), "GDPRScene");  // the popup stays
}
