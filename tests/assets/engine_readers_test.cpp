// The generated set as the engine itself reads it: every picture decodes (no
// placeholder), every atlas gives its frames, every particle definition loads,
// and none of it reports a missing asset or a warning.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "Manifest.h"
#include "eng/Files.h"
#include "eng/HeadlessGL.h"
#include "eng/ParticleSystem.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

namespace {

// Both tests need a GL context and the asset root in place before any reader runs, so this fixture
// adds them to EngineTest, whose recorded events expectQuiet() scans.
class EngineReadersTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        // Textures need a context to be made in. If none can be had, the fatal assertion below
        // ends SetUp() and gtest skips the test body.
        gl = eng::HeadlessGL::create(64, 64, &why);
        ASSERT_TRUE(gl) << why;
        eng::files::setAssetRoot(LUNETTA_ASSET_DIR);
    }
    void TearDown() override {
        // The cache is emptied while gl still exists, since members are destroyed only after
        // TearDown().
        eng::TextureCache::instance().removeAllTextures();
        EngineTest::TearDown();
    }
    // Sees only the events recorded so far, so a test calls it last.
    void expectQuiet() {
        for (const auto& e : events.events) {
            EXPECT_NE(e.kind, eng::EventKind::AssetMissing) << e.subject << ": " << e.detail;
            EXPECT_NE(e.kind, eng::EventKind::Warning) << e.subject;
            EXPECT_NE(e.kind, eng::EventKind::Error) << e.subject;
        }
    }
    std::unique_ptr<eng::HeadlessGL> gl;
    const assetgen::Manifest manifest = assetgen::Manifest::load(LUNETTA_ASSET_MANIFEST);
};

}  // namespace

TEST_F(EngineReadersTest, EveryPictureDecodes) {
    auto& cache = eng::TextureCache::instance();
    int pictures = 0;
    for (const auto& a : manifest.assets()) {
        if (a.entry->kind != "image") continue;
        eng::Texture2D* t = cache.addImage(a.path);
        // Fatal, because the checks below dereference t.
        ASSERT_NE(t, nullptr) << a.path;
        EXPECT_FALSE(t->isPlaceholder()) << a.path;
        const auto [w, h] = a.entry->size();
        EXPECT_EQ(t->width(), w) << a.path;
        EXPECT_EQ(t->height(), h) << a.path;
        ++pictures;
        // The checks on t come before this call because the cache may let go of the texture here.
        cache.removeAllTextures();  // keep memory flat over hundreds of pictures
    }
    // A loop that matched no entry would pass every check above, so the counts are tested too.
    EXPECT_GT(pictures, 300);
    expectQuiet();
}

TEST_F(EngineReadersTest, AtlasesGiveTheirFramesAndParticlesTheirDefinitions) {
    auto& frames = eng::SpriteFrameCache::instance();
    int atlases = 0, emitters = 0;
    for (const auto& a : manifest.assets()) {
        if (a.entry->kind == "atlas") {
            EXPECT_GT(frames.addSpriteFramesWithFile(a.path), 0) << a.path;
            for (const std::string& name : assetgen::Manifest::frameNames(*a.entry))
                EXPECT_NE(frames.spriteFrameByName(name), nullptr) << a.path << ": " << name;
            ++atlases;
        } else if (a.entry->kind == "particle") {
            eng::ParticleSystem* p = eng::ParticleSystem::create(a.path);
            ASSERT_NE(p, nullptr) << a.path;
            EXPECT_TRUE(p->hasDefinition()) << a.path;
            ++emitters;
        }
    }
    // As with the pictures, these floors catch a manifest whose atlas or particle lines have gone.
    EXPECT_GE(atlases, 4);
    EXPECT_GE(emitters, 5);
    expectQuiet();
}
