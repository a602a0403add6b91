/*
 * Drives the game through its own host entry points on a headless GL context and looks at the
 * result from outside. Touch helpers send one phase and then advance a tick, so the game has
 * reacted by the time they return. Queries either walk the running scene's node tree or filter the
 * recorded event list. SetUp has to put the context, paths and settings in place before launch()
 * runs, and TearDown takes the game down while the context is still alive.
 */
#include "SceneTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "LevelSelection.h"
#include "RunState.h"
#include "eng/Application.h"
#include "eng/Audio.h"
#include "eng/AudioBackend.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/RenderTexture.h"
#include "eng/Settings.h"
#include "eng/TextureCache.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostLifecycle.h"

namespace scene_tests {

// The copy shares the texture but not the sprite's position, scale or parents, so two sprites with
// the same texture give the same image. 384, 512 is the middle of the 768 x 1024 target.
eng::Image drawnAlone(const eng::Sprite* sprite) {
    eng::RenderTexture* rt = eng::RenderTexture::create(768, 1024);
    eng::Sprite* copy = eng::Sprite::createWithTexture(sprite->texture());
    copy->setPosition(384, 512);
    rt->begin();
    rt->drawNode(copy);
    rt->end();
    return rt->readImage();
}

// One context serves every suite derived from this class: SetUpTestSuite returns early once it
// exists. If creation fails it stays null, which is why SetUp asserts it again before use.
std::unique_ptr<eng::HeadlessGL> SceneTest::gl;

void SceneTest::SetUpTestSuite() {
    if (gl) return;
    std::string why;
    gl = eng::HeadlessGL::create(768, 1024, &why);
    ASSERT_TRUE(gl) << why;
}

// The asset root and the writable folder are set before any game code runs, and the settings open
// in this test's own folder, so no stored value carries over from another test.
void SceneTest::SetUp() {
    EngineTest::SetUp();
    ASSERT_TRUE(gl);
    gl->makeCurrent();
    data = std::make_unique<testing_support::TempDir>("lunetta-scene");
    dataDir = data->path();
    eng::files::setAssetRoot(LUNETTA_ASSET_DIR);
    eng::files::setWritablePath(dataDir);
    eng::Settings::instance().open(dataDir);
    eng::Audio::useBackend(nullptr);
    lunetta::resetRunState();  // each test is a fresh run of the app
}

void SceneTest::TearDown() {
    // Every path a screen opens must be in the asset set.
    expectNoMissingAssets();
    // The scenes go first, then the application, then the cached textures. The settings close
    // before the temporary folder they were opened in is given up.
    eng::Director::reset();
    delete eng::Application::instance();
    lunetta::resetRunState();
    eng::TextureCache::instance().removeAllTextures();
    eng::Settings::instance().close();
    data.reset();
    EngineTest::TearDown();
}

void SceneTest::storeConsent() {
    eng::Settings::instance().setBool("UserConsent", true);
    eng::Settings::instance().flush();
}

void SceneTest::launch() {
    lunetta::host::rendererInit(768, 1024, &lunettaCreateApplication);
}

// Makes the same host call as launch(), but with an application already running and a new context
// under it. If the context does not come back, the assert returns before the host is told.
void SceneTest::restoreContext() {
    std::string why;
    ASSERT_TRUE(gl->recreateContext(&why)) << why;
    lunetta::host::rendererInit(768, 1024, &lunettaCreateApplication);
}

// Walks depth first, a node before its children, and passes visibility down, so a sprite under a
// hidden parent is not counted.
eng::Sprite* SceneTest::find(const std::string& image, int n) {
    eng::Sprite* found = nullptr;
    std::function<void(eng::Node*, bool)> walk = [&](eng::Node* node, bool shown) {
        if (found) return;
        shown = shown && node->isVisible();
        // `--n` stands last so that it runs for full matches alone. With n = 2 the first match
        // leaves 1 and the second reaches 0; an n below 1 never matches.
        if (auto* s = dynamic_cast<eng::Sprite*>(node);
            s && shown && s->source() == image && --n == 0) {
            found = s;
            return;
        }
        for (eng::Node* c : node->children())
            walk(c, shown);
    };
    if (eng::Node* root = director().runningScene()) walk(root, true);
    return found;
}

// The box goes through the node's world transform, so the scales and offsets of its parents are
// included. The assert leaves this helper, not the test that called it.
void SceneTest::tapImage(const std::string& image, int n) {
    eng::Sprite* s = find(image, n);
    ASSERT_NE(s, nullptr) << "no visible " << image;
    const eng::Size sz = s->contentSize();
    const eng::Rect world = s->nodeToWorldTransform().apply(eng::Rect{0, 0, sz.width, sz.height});
    tap({world.midX(), world.midY()});
}

// Hidden sprites take up a number here, unlike in find(): if the first of two is hidden,
// find(image, 1) and node(image, 2) are the same sprite.
eng::Sprite* SceneTest::node(const std::string& image, int n) {
    eng::Sprite* found = nullptr;
    std::function<void(eng::Node*)> walk = [&](eng::Node* at) {
        if (found) return;
        if (auto* s = dynamic_cast<eng::Sprite*>(at); s && s->source() == image && --n == 0) {
            found = s;
            return;
        }
        for (eng::Node* c : at->children())
            walk(c);
    };
    if (eng::Node* root = director().runningScene()) walk(root);
    return found;
}

eng::Point SceneTest::centreOf(const eng::Node* n) {
    const eng::Size s = n->contentSize();
    const eng::Rect r = n->nodeToWorldTransform().apply(eng::Rect{0, 0, s.width, s.height});
    return {r.midX(), r.midY()};
}

// Turns a row into an n for node() by counting the earlier rows with the same picture: for
// pictures a, b, a the third row gives n = 2. This needs the sprites to stand in the tree in table
// order, with no other sprite of that picture ahead of them.
eng::Sprite* SceneTest::made(std::span<const lunetta::NodeRow> rows, std::string_view name,
                             int index) {
    const lunetta::NodeRow* row = lunetta::findRow(rows, name, index);
    if (!row) return nullptr;
    int n = 1;
    for (const auto& r : rows) {
        if (&r == row) break;
        if (std::string(r.image) == row->image) ++n;
    }
    return node(row->image, n);
}

void SceneTest::press(eng::Point p, int id) {
    touch(eng::TouchPhase::Began, p, id);
    tick();
}

void SceneTest::move(eng::Point p, int id) {
    touch(eng::TouchPhase::Moved, p, id);
    tick();
}

void SceneTest::release(eng::Point p, int id) {
    touch(eng::TouchPhase::Ended, p, id);
    tick();
}

// `id` matters for Cancel alone; the trip to the background names no touch.
void SceneTest::takeAway(TakenAway how, int id) {
    if (how == TakenAway::Cancel) {
        const eng::TouchPoint corner{id, 0, 0};
        director().handleTouches(eng::TouchPhase::Cancelled, &corner, 1);
        tick();
        return;
    }
    lunetta::host::enterBackground();
    tick();
    lunetta::host::enterForeground();
    tick();
}

std::vector<std::string> SceneTest::looping() const {
    std::vector<std::string> out;
    for (const auto& e : eng::Audio::instance().liveEffects())
        if (e.loop) out.push_back(e.path);
    return out;
}

int SceneTest::count(const std::string& sound) const {
    const auto s = soundsPlayed();
    return static_cast<int>(std::count(s.begin(), s.end(), sound));
}

std::size_t SceneTest::stops() const {
    return events.count(eng::EventKind::Sound, "stopAll");
}

void SceneTest::shot(const std::string& name) {
    const char* dir = std::getenv("LUNETTA_SHOTS");
    if (!dir) return;
    // Draws first so that the frame read back shows the scene as it is now. The folder must
    // already exist, since the stream creates just the file.
    director().drawScene();
    const auto png = eng::encodePng(gl->readFrame());
    ASSERT_TRUE(png);
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary) << *png;
}

std::vector<std::string> SceneTest::hostCalls() const {
    std::vector<std::string> out;
    // Events that are not host calls give an empty result and are skipped. A call with an empty
    // argument keeps the space after its method name.
    for (const auto& e : events.events)
        if (auto call = lunetta::host::hostCallOf(e))
            out.push_back(call->method + " " + call->argument);
    return out;
}

std::vector<std::string> SceneTest::soundsPlayed() const {
    std::vector<std::string> out;
    for (const auto& e : events.events) {
        if (e.kind != eng::EventKind::Sound || e.subject != "play") continue;
        // Everything after "path=" is taken, so spaces in a path survive: in "path=a b.mp3" the
        // mark is at 0 and the text from 5 on is "a b.mp3".
        const auto at = e.detail.find("path=");
        out.push_back(at == std::string::npos ? e.detail : e.detail.substr(at + 5));
    }
    return out;
}

void SceneTest::expectNoMissingAssets() const {
    for (const auto& e : events.events)
        EXPECT_NE(e.kind, eng::EventKind::AssetMissing) << "missing: " << e.subject;
}

namespace {
eng::Point rowPlace(std::span<const lunetta::NodeRow> rows, std::string_view name, int index,
                    bool landing) {
    const lunetta::NodeRow* row = lunetta::findRow(rows, name, index);
    if (!row) {
        // ASSERT macros need a void function, so the failure is recorded and a zero point
        // returned.
        ADD_FAILURE() << "no layout row " << name << " " << index;
        return {};
    }
    // A row placed by its own size measures its picture (or that of the row it names).
    eng::Size own{};
    // A zero `own` means the row's place does not depend on a size, and no picture is measured.
    if (!(row->own == eng::Point{})) {
        const lunetta::NodeRow* measured =
            row->ownOf ? lunetta::findRow(rows, row->ownOf, row->ownOfIndex) : row;
        if (measured && measured->shape == lunetta::Shape::Picture)
            own = eng::TextureCache::instance().pictureSize(measured->image);
        else
            ADD_FAILURE() << "layout row " << name << " " << index << " measures no picture";
    }
    return lunetta::placeOf(*row, 768, 1024, landing, {}, own);
}
}  // namespace

eng::Point SceneTest::placeOf(std::span<const lunetta::NodeRow> rows, std::string_view name,
                              int index) {
    return rowPlace(rows, name, index, false);
}

eng::Point SceneTest::landingOf(std::span<const lunetta::NodeRow> rows, std::string_view name,
                                int index) {
    return rowPlace(rows, name, index, true);
}

// Each stage enters the screen anew because the back key has left it. The checks do not stop the
// loop, so one run reports every failing stage by name.
void SceneTest::expectBackAtEveryStage(const std::function<void()>& enter,
                                       std::span<const Stage> stages, const char* to,
                                       const char* levelKey) {
    for (const Stage& s : stages) {
        enter();
        s.reach();
        // Cleared after the stage is reached, so that the writes counted below come from the back
        // key alone.
        events.clear();
        pressBack();
        EXPECT_EQ(screen(), to) << s.name;
        EXPECT_EQ(events.count(eng::EventKind::SettingWrite), 0u) << s.name;
        EXPECT_EQ(eng::Settings::instance().getInt(levelKey), 0) << s.name;
        EXPECT_EQ(LevelSelection::CurrentLevel, 0) << s.name;
        EXPECT_TRUE(eng::Audio::instance().liveEffects().empty()) << s.name;
    }
}

void SceneTest::expectRescueEnds(const char* levelKey) {
    ASSERT_TRUE(nextButton()->isVisible());
    // position() is in the parent's space, so this tap relies on that space matching the screen's.
    tap(nextButton()->position());
    ASSERT_EQ(screen(), "LevelSelection");
    EXPECT_EQ(eng::Settings::instance().getInt(levelKey), 1);
    tick();
    // find() skips hidden sprites, so a lock that is hidden counts as open just like one that is
    // gone.
    EXPECT_EQ(find("level selection/lock/2.png"), nullptr);
    EXPECT_NE(find("level selection/lock/3.png"), nullptr);
}

SceneTest::Frame SceneTest::frame() {
    eng::RenderTexture* rt = eng::RenderTexture::create(768, 1024);
    // Cleared to opaque black, so places the scene leaves undrawn read as black.
    rt->beginWithClear(0, 0, 0, 1);
    rt->drawNode(director().runningScene());
    rt->end();
    return rt->texture()->readPixels();
}

// Four bytes a pixel, 768 pixels a row: point (10, 2) starts at (2 * 768 + 10) * 4 = 6184.
// Fractions are cut off, and p must lie inside the frame.
SceneTest::Colour SceneTest::pixel(const Frame& f, eng::Point p) {
    const std::uint8_t* px =
        &f[(static_cast<std::size_t>(p.y) * 768 + static_cast<std::size_t>(p.x)) * 4];
    return {px[0], px[1], px[2]};
}

// Channels are ints, so a - b may go below zero without wrapping. {10, 200, 30} against {12, 190,
// 30} gives 10.
int SceneTest::difference(Colour a, Colour b) {
    int d = 0;
    for (int i = 0; i < 3; ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

}  // namespace scene_tests
