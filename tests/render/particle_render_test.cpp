// Emitters on the pixels: one batch per emitter, particles where they were
// born after the emitter moved, the node's scale, additive blending, drawing
// into a render target, and frames that change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTest.h"
#include "eng/Director.h"
#include "eng/ParticleSystem.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

const Rgba kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};

// Each test moves the clock with tick() and draws with frame(). Particles are born on a tick, so
// an emitter must be in the scene and ticked before there is anything to look at.
class ParticleDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Reseeded for each test, so the numbers drawn don't depend on which tests ran before.
        ParticleSystem::setRandomSeed(3);
    }
    // Still, opaque red particles of 8 x 8, `perTick` of them each tick.
    ParticleSystem* emitter(Node* parent, Point at, float perTick = 1) {
        ParticleDefinition d;
        // Room for the most that a test here emits: 20 ticks of 3 particles, about 60.
        d.maxParticles = 100;
        // Ten seconds is 600 ticks, so no particle dies while a test still counts or probes it.
        d.life = 10;
        // The rate is per second and a tick is a sixtieth of one, so 60 * perTick gives perTick
        // births a tick.
        d.emissionRate = 60 * perTick;
        d.angle = 0;
        d.startSize = 8;
        d.startColor = d.endColor = {1, 0, 0, 1};
        Texture2D* t = TextureCache::instance().addImage(
            writePicture("white.png", solid(4, 4, {255, 255, 255, 255})));
        ParticleSystem* ps = ParticleSystem::createWithDefinition(d, t);
        ps->setPosition(at);
        parent->addChild(ps);
        return ps;
    }
};

TEST_F(ParticleDrawTest, EachEmitterIsOneBatchAndParticlesStayWhereTheyWereBorn) {
    Scene* s = runScene();
    ParticleSystem* ps = emitter(s, {16, 32});
    tick();
    ps->setPosition(48, 32);
    tick();
    const Image f = frame();
    EXPECT_EQ(Renderer::instance().stats().drawCalls, 1u);
    EXPECT_EQ(Renderer::instance().stats().quads, 2u);
    EXPECT_TRUE(near(pixelUp(f, 16, 32), kRed)) << "the first particle stayed behind";
    EXPECT_TRUE(near(pixelUp(f, 48, 32), kRed));
    // The quads cover x 12 to 20 and 44 to 52. Red at 32 would mean one had been dragged along or
    // stretched.
    EXPECT_TRUE(near(pixelUp(f, 32, 32), kBlack));
    EXPECT_TRUE(near(pixelUp(f, 16, 40), kBlack)) << "8 units wide, no more";
}

TEST_F(ParticleDrawTest, NodeScaleSizesTheQuads) {
    Scene* s = runScene();
    ParticleSystem* ps = emitter(s, {32, 32});
    ps->setScale(2);
    tick();
    const Image f = frame();
    // At scale 2 the quad spans 24 to 40. Unscaled it would end at 36 and leave 38 black.
    EXPECT_TRUE(near(pixelUp(f, 38, 32), kRed)) << "16 units wide at scale 2";
    EXPECT_TRUE(near(pixelUp(f, 42, 32), kBlack));
}

TEST_F(ParticleDrawTest, AdditiveBlendingAddsOverlappingParticles) {
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive);
        Director::reset();
        Scene* s = runScene();
        ParticleSystem* ps = emitter(s, {32, 32}, 2);  // two on the same spot
        // Set before the first tick, so both particles are born with this colour. Start and end
        // are equal to keep age out of the result.
        ps->setStartColor({1, 0, 0, 0.5f});
        ps->setEndColor({1, 0, 0, 0.5f});
        ps->setBlendAdditive(additive);
        tick();
        const Image f = frame();
        // Over: half red, twice, is three quarters; added: all red.
        EXPECT_TRUE(
            near(pixelUp(f, 32, 32), additive ? Rgba{255, 0, 0, 255} : Rgba{191, 0, 0, 255}, 3));
    }
}

TEST_F(ParticleDrawTest, DrawnIntoATargetWithTheSubtreeItBelongsTo) {
    Scene* s = runScene();
    Node* holder = Node::create();
    holder->setPosition(100, 0);  // ignored when the box is drawn alone
    s->addChild(holder);
    Node* box = Node::create();
    box->setPosition(5, 0);
    holder->addChild(box);
    emitter(box, {10, 20});
    tick();
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0, 0, 0, 1);
    // The box's own offset counts and its parent's does not: 5 + 10 puts the particle at x 15.
    // With the holder's 100 added it would miss the 64-wide target.
    rt->drawNode(box);
    rt->end();
    const Image img = rt->readImage();
    EXPECT_TRUE(near(pixelUp(img, 15, 20), kRed));
    EXPECT_TRUE(near(pixelUp(img, 25, 20), kBlack));
}

TEST_F(ParticleDrawTest, DrawingChangesNothingATickReads) {
    auto run = [&](bool draw) {
        ParticleSystem::setRandomSeed(11);
        Director::reset();
        Scene* s = runScene();
        ParticleSystem* ps = emitter(s, {32, 32}, 3);
        ps->setSpeed(20);
        ps->setAngle(45);
        // The spread makes each birth place depend on the random numbers, so a draw that used one
        // up would shift every later particle.
        ps->setPositionVariance({5, 5});
        std::vector<Point> out;
        for (int i = 0; i < 20; ++i) {
            tick();
            if (draw) (void)frame();
        }
        for (std::size_t i = 0; i < ps->particleCount(); ++i)
            out.push_back(ps->particle(i).position);
        return out;
    };
    // The positions are compared exactly, in order, with no tolerance: both runs start from the
    // same seed and take the same ticks.
    EXPECT_EQ(run(false), run(true));
}

}  // namespace
