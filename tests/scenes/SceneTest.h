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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineTest.h"
#include "Layout.h"
#include "TempDir.h"
#include "eng/HeadlessGL.h"
#include "eng/Sprite.h"
#include "lunetta/HostBridge.h"

namespace scene_tests {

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

    std::string screen() { return director().runningScreenName(); }
    // The n-th (from 1) visible sprite showing `image`, in drawing order.
    eng::Sprite* find(const std::string& image, int n = 1);
    // Taps the centre of that sprite's box on screen.
    void tapImage(const std::string& image, int n = 1);
    // The n-th (from 1) sprite showing `image`, shown or hidden, in drawing order.
    eng::Sprite* node(const std::string& image, int n = 1);
    // The centre of a node's box on screen.
    static eng::Point centreOf(const eng::Node* n);
    // One touch phase, then a tick.
    void press(eng::Point p);
    void move(eng::Point p);
    void release(eng::Point p);
    // The sound effects looping now.
    std::vector<std::string> looping() const;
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

    static std::unique_ptr<eng::HeadlessGL> gl;
    std::unique_ptr<testing_support::TempDir> data;
    std::string dataDir;
};

}  // namespace scene_tests
