#pragma once
// The game on a headless GL context, as a player meets it: the host's first
// renderer initialisation starts it; tests drive the fixed clock and
// synthetic touches and read what is on screen, heard, called and stored.
//
//   TEST_F(TitleTest, ...) {
//       launch();
//       wait(4.0);
//       tapImage("mainscene/button.png");
//       EXPECT_EQ(screen(), "SelectionScene");
//   }
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineTest.h"
#include "Layout.h"
#include "SelectionScene.h"
#include "TempDir.h"
#include "eng/HeadlessGL.h"
#include "eng/Image.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"
#include "lunetta/HostBridge.h"

namespace scene_tests {

// What a sprite's texture shows drawn alone at the window's centre, read back
// with straight alpha (a picture compared with its file).
eng::Image drawnAlone(const eng::Sprite* sprite);

class SceneTest : public testing_support::EngineTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Stores consent before the launch, as an earlier run would have.
    void storeConsent();
    // The first renderer initialisation: the game starts.
    void launch();
    // A later one: the GL context was lost and is back.
    void restoreContext();
    void wait(double seconds) { tick(ticksFor(seconds)); }

    // The screen's colours as drawn now, 768 x 1024, bottom row first. Its
    // alpha is whatever the blends leave, as on a real screen: not read.
    using Frame = std::vector<std::uint8_t>;
    using Colour = std::array<int, 3>;
    Frame frame();
    static Colour pixel(const Frame& f, eng::Point p);
    // The largest difference of one channel.
    static int difference(Colour a, Colour b);
    void waitUntil(double gameTime) { wait(gameTime - director().gameTime()); }
    // Consent stored and the game launched: where a test that opens a screen
    // straight starts.
    void startGame() {
        storeConsent();
        launch();
        wait(0.2);
    }
    // A fresh `Screen` for princess N, as the screen before it would open it;
    // its first tick has run.
    template <class Screen>
    void enterScreen(int princess) {
        SelectionScene::charSelected = princess;
        director().replaceScene(Screen::scene());
        tick();
        const auto& top = director().runningScene()->children();
        ASSERT_TRUE(!top.empty() && dynamic_cast<Screen*>(top.front())) << "running " << screen();
    }
    // Straight into `Screen` for princess N, with no events so far.
    template <class Screen>
    void openScreen(int princess) {
        startGame();
        enterScreen<Screen>(princess);
        events.clear();
    }
    // The screen's own node, under the running scene.
    eng::Node* layer() { return director().runningScene()->children().front(); }

    std::string screen() { return director().runningScreenName(); }
    // The n-th (from 1) visible sprite showing `image`, in drawing order.
    eng::Sprite* find(const std::string& image, int n = 1);
    // Taps the centre of that sprite's box on screen.
    void tapImage(const std::string& image, int n = 1);
    // The n-th (from 1) sprite showing `image`, shown or hidden, in drawing order.
    eng::Sprite* node(const std::string& image, int n = 1);
    // The node a layout row made: the sprite showing its picture, rows that
    // share a picture told apart by their order.
    eng::Sprite* made(std::span<const lunetta::NodeRow> rows, std::string_view name, int index = 0);
    // The first child of `parent` that is a T.
    template <class T>
    static T* childOf(const eng::Node* parent) {
        for (eng::Node* c : parent->children())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // The rescue scenes' furniture: the n-th bar cover and its bar, the hint
    // hand, the next button.
    eng::Sprite* barCover(int n = 1) { return node("Lunetta png/barCover.png", n); }
    eng::ProgressTimer* bar(int n = 1) {
        return static_cast<eng::ProgressTimer*>(barCover(n)->children().front());
    }
    eng::Sprite* hintHand() { return node("Lunetta png/hand.png"); }
    eng::Sprite* nextButton() { return node("spa/grid/next.png"); }
    // The centre of a node's box on screen.
    static eng::Point centreOf(const eng::Node* n);
    // One touch phase, then a tick.
    void press(eng::Point p, int id = 0);
    void move(eng::Point p, int id = 0);
    void release(eng::Point p, int id = 0);
    // The system takes the touches in progress away: a cancel, whose point
    // says nothing (the desktop host sends the view's corner), or the app
    // sent to the background and brought back. A tick follows each step.
    enum class TakenAway { Cancel, Pause };
    void takeAway(TakenAway how, int id = 0);
    static const char* nameOf(TakenAway how) {
        return how == TakenAway::Cancel ? "cancel" : "pause";
    }
    // The sound effects looping now.
    std::vector<std::string> looping() const;
    // How often a sound effect has played so far, and how often every sound stopped.
    int count(const std::string& sound) const;
    std::size_t stops() const;
    // With LUNETTA_SHOTS set to a folder, writes what is on screen there.
    void shot(const std::string& name);
    // Where a screen's layout row puts its node (`at`), or where the node's
    // entrance brings it (`to`), in its parent's space; fails the test for a
    // row the table does not have.
    static eng::Point placeOf(std::span<const lunetta::NodeRow> rows, std::string_view name,
                              int index = 0);
    static eng::Point landingOf(std::span<const lunetta::NodeRow> rows, std::string_view name,
                                int index = 0);
    // Host calls so far, as "method arg".
    std::vector<std::string> hostCalls() const;
    // Sound effects played so far (their paths), in order.
    std::vector<std::string> soundsPlayed() const;
    // Run after every test, too: a screen that opens a path the asset set
    // does not have fails its test.
    void expectNoMissingAssets() const;

    // A stage a test brings a screen to, by name.
    struct Stage {
        const char* name;
        std::function<void()> reach;
    };
    // For each stage: `enter` opens the screen afresh, the stage is reached
    // and the back key pressed; `to` then runs, nothing is written, the
    // station record `levelKey` and the current level stay 0 and no sound
    // plays on.
    void expectBackAtEveryStage(const std::function<void()>& enter, std::span<const Stage> stages,
                                const char* to, const char* levelKey);
    // The end of a rescue, with its next button showing: a tap returns to the
    // map with `levelKey` at 1, station 2 open and station 3 still locked.
    void expectRescueEnds(const char* levelKey);

    static std::unique_ptr<eng::HeadlessGL> gl;
    std::unique_ptr<testing_support::TempDir> data;
    std::string dataDir;
};

// One screen's fixture: its layout rows read by name, where it is entered.
//
//   class SnowTest : public scene_tests::ScreenTest<SnowScene> { ... };
//   press(placed("dryerIcon"));
//   EXPECT_EQ(made("cutter")->position(), placed("cutter"));
template <class S>
class ScreenTest : public SceneTest {
protected:
    // The window the tests run in, in design units.
    static constexpr float kW = 768, kH = 1024;

    static std::span<const lunetta::NodeRow> rows() { return S::layout(); }
    static eng::Point placed(std::string_view name, int index = 0) {
        return placeOf(S::layout(), name, index);
    }
    static eng::Point landed(std::string_view name, int index = 0) {
        return landingOf(S::layout(), name, index);
    }
    eng::Sprite* made(std::string_view name, int index = 0) {
        return SceneTest::made(S::layout(), name, index);
    }
    // A point of the screen's own, outside its table, in fractions of the window
    // (one of its named places: `window(SnowScene::kGaugeShown)`).
    static eng::Point window(float x, float y) { return lunetta::inWindow({x, y}, kW, kH); }
    static eng::Point window(eng::Point fraction) { return lunetta::inWindow(fraction, kW, kH); }
};

}  // namespace scene_tests
