// Each screen's asset list against what the screen loads while the demo walk
// plays every screen of the game with every princess: a file loaded and not
// on its screen's list would be decoded late natively and missing in a
// browser's package for that screen.
#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "ReplayFixture.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "eng/Director.h"
#include "eng/Events.h"
#include "eng/Files.h"
#include "eng/Preload.h"
#include "eng/TextureCache.h"

namespace replay_tests {
namespace {

class ScreenAssetsTest : public ReplayTest, public eng::EventObserver {
protected:
    void TearDown() override {
        eng::Preloader::instance().clear();
        eng::files::setReadObserver(nullptr);
        eng::TextureCache::instance().setLookupObserver(nullptr);
        ReplayTest::TearDown();
    }

    // The screen a load belongs to: the one being made, else the one running.
    static std::optional<lunetta::ScreenId> loadingScreen() {
        if (auto made = lunetta::screenBeingMade()) return made;
        return lunetta::screenOfClass(eng::Director::instance().runningScreenName());
    }

    void note(const std::string& file) {
        std::string path = file;
        const std::string& root = eng::files::assetRoot();
        if (!root.empty() && path.starts_with(root))
            path = path.substr(root.size());
        else
            return;  // not an asset: settings, saved pictures
        const auto screen = loadingScreen();
        if (!screen) return;
        ++loads;
        const auto list = lunetta::screenAssets(*screen);
        if (std::find(list.begin(), list.end(), path) == list.end())
            missing[lunetta::screenClass(*screen)].insert(path);
    }

    void onEvent(const eng::Event& e) override {
        if ((e.kind == eng::EventKind::Sound || e.kind == eng::EventKind::Music) &&
            e.subject == "play") {
            // "id=3 loop=0 path=sounds/click.mp3", or the file alone
            const std::size_t at = e.detail.find("path=");
            note(eng::files::assetPath(at == std::string::npos ? e.detail
                                                               : e.detail.substr(at + 5)));
        }
    }

    std::map<std::string, std::set<std::string>> missing;
    long loads = 0;
};

TEST_F(ScreenAssetsTest, EveryFileAScreenLoadsIsOnItsList) {
    const std::thread::id game = std::this_thread::get_id();
    eng::TextureCache::instance().setLookupObserver([this](const std::string& p) { note(p); });
    eng::files::setReadObserver([this, game](const std::string& p) {
        // Pictures count through the cache; the preloader's reads are its own.
        if (std::this_thread::get_id() == game && !p.ends_with("png")) note(p);
    });
    eng::events::subscribe(this);

    const replay::Script walk = replay::parseScript(file(LUNETTA_SOURCE_DIR "/demo/walk.replay"));
    ASSERT_FALSE(walk.error);
    replay::Runner run(options(), stdout);
    std::string why;
    ASSERT_TRUE(run.open(&why)) << why;
    for (const replay::Command& c : walk.commands) {
        if (c.op == replay::Op::Shot || c.op == replay::Op::Dump || c.op == replay::Op::Settings)
            continue;
        const replay::Outcome o = run.run(c);
        ASSERT_EQ(o.status, replay::kOk) << "line " << o.line << ": " << o.message;
    }
    eng::events::unsubscribe(this);

    EXPECT_GT(loads, 300) << "the walk loads the game's files";
    for (const auto& [screen, files] : missing)
        for (const std::string& file : files)
            ADD_FAILURE() << screen << " loads \"" << file << "\", which is not on its list";
}

// A list naming a file the set does not hold has gone stale.
TEST_F(ScreenAssetsTest, EveryListedFileIsInTheAssetSet) {
    eng::files::setAssetRoot(LUNETTA_ASSET_DIR);
    const int chosen = SelectionScene::charSelected;
    for (int princess = 1; princess <= 3; ++princess) {
        SelectionScene::charSelected = princess;
        for (lunetta::ScreenId id : lunetta::kAllScreens)
            for (const std::string& file : lunetta::screenAssets(id))
                EXPECT_TRUE(eng::files::exists(eng::files::assetPath(file)))
                    << lunetta::screenClass(id) << " of princess " << princess << ": " << file;
    }
    SelectionScene::charSelected = chosen;
    eng::files::setAssetRoot("");
}

}  // namespace
}  // namespace replay_tests
