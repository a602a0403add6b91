/*
 * Checks how a menu takes touches and calls its items. The fixture builds a scene holding a
 * touch-enabled screen, which holds a menu with one button. The screen logs both the button's
 * call-back and the touches that reach the screen itself, so one list shows who received what.
 * Tests feed touch phases or taps, advance ticks, then read the log and the visibility of the two
 * images.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/Menu.h"

using namespace eng;

namespace {

// A bare node with a size is enough to stand for a picture, as the item's touch area comes from
// its size.
Node* image(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

struct Screen : Layer {
    void clicked(Node* sender) { log.push_back("clicked " + std::to_string(sender->tag())); }
    void onTouchesBegan(const TouchSet&) override { log.push_back("screen began"); }
    void onTouchesEnded(const TouchSet&) override { log.push_back("screen ended"); }
    std::vector<std::string> log;
};

class MenuTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* s = runScene();
        // The screen comes from new, so the fixture owns one reference. The scene takes its own in
        // addChild, and the release below leaves the scene as owner.
        screen = new Screen;
        screen->init();
        screen->setTouchEnabled(true);
        s->addChild(screen);
        screen->release();
        normal = image(100, 50);
        pressedImage = image(100, 50);
        button = MenuItem::create(normal, pressedImage, screen, &Screen::clicked);
        button->setTag(4);
        button->setPosition(200, 300);  // covers (150..250, 275..325)
        menu = Menu::create({button});
        // With the menu at the origin, button positions are also screen positions.
        menu->setPosition(0, 0);
        screen->addChild(menu);
    }
    Screen* screen = nullptr;
    Node* normal = nullptr;
    Node* pressedImage = nullptr;
    MenuItem* button = nullptr;
    Menu* menu = nullptr;
};

}  // namespace

TEST_F(MenuTest, PressShowsTheSelectedImageAndReleaseOverTheButtonCalls) {
    touch(TouchPhase::Began, {160, 280});
    tick();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressedImage->isVisible());
    EXPECT_TRUE(screen->log.empty());  // the menu's touch alone
    // Both events arrive before one tick. The new point is still within 150..250 by 275..325, so
    // the button is called once.
    touch(TouchPhase::Moved, {240, 320});
    touch(TouchPhase::Ended, {240, 320});
    tick();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressedImage->isVisible());
    EXPECT_EQ(screen->log, std::vector<std::string>{"clicked 4"});
}

TEST_F(MenuTest, ReleaseElsewhereDoesNothing) {
    touch(TouchPhase::Began, {200, 300});
    tick();
    touch(TouchPhase::Moved, {400, 600});
    tick();
    EXPECT_TRUE(normal->isVisible());  // slid off: no longer pressed
    touch(TouchPhase::Ended, {400, 600});
    tick();
    // The screen hears nothing either: a touch that began on the button stays with the menu after
    // sliding off.
    EXPECT_TRUE(screen->log.empty());
}

TEST_F(MenuTest, TouchesOffTheButtonsOrOnHiddenOrDisabledOnesGoToTheScreen) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        Point at;
    } cases[] = {
        {"off the button", [] {}, {10, 10}},
        {"button hidden", [this] { button->setVisible(false); }, {200, 300}},
        {"button disabled", [this] { button->setEnabled(false); }, {200, 300}},
        {"menu hidden", [this] { menu->setVisible(false); }, {200, 300}},
        {"menu disabled", [this] { menu->setEnabled(false); }, {200, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes one flag, so the flags are put back first and no case inherits the
        // previous one's state.
        button->setVisible(true);
        button->setEnabled(true);
        menu->setVisible(true);
        menu->setEnabled(true);
        screen->log.clear();
        c.setup();
        tap(c.at);
        EXPECT_EQ(screen->log, (std::vector<std::string>{"screen began", "screen ended"}));
    }
}

TEST_F(MenuTest, ButtonsFollowTheirParentsTransform) {
    Node* popup = image(400, 400);
    popup->setPosition(384, 512);
    popup->setScale(0.5f);
    screen->addChild(popup);
    menu->removeFromParent(false);
    // The extra reference covers the time between parents, until the popup holds its own.
    menu->retain();
    popup->addChild(menu);
    menu->release();
    // The button's centre (200, 300) in the popup's space lands here on screen.
    const Point p = popup->convertToWorldSpace({200, 300});
    // The popup is 400 wide and high, centred on (384, 512) at half scale, so the point is (384,
    // 512 + (300 - 200) / 2) = (384, 562).
    tap(p);
    EXPECT_EQ(screen->log, std::vector<std::string>{"clicked 4"});
}

TEST_F(MenuTest, CallBackThatReplacesTheScene) {
    // The call-back destroys the scene that owns the menu delivering the touch, so the menu must
    // survive its own call.
    auto* leave = MenuItem::create(
        image(10, 10), nullptr, [](Node*) { Director::instance().replaceScene(Scene::create()); });
    leave->setPosition(500, 500);
    menu->addChild(leave);
    WeakRef<Menu> weak(menu);
    tap({500, 500});
    // The fixture's menu pointer dangles from here on, so the test goes through the weak
    // reference.
    EXPECT_EQ(weak.get(), nullptr);
    tap({500, 500});  // nothing left to hear it
}
