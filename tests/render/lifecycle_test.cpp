// The scene manager's drawing: frames survive a lost GL context, timed
// transitions, and drawing never changes what a tick sees.
#include <gtest/gtest.h>

#include "RenderTest.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/IntervalActions.h"
#include "eng/ProgressTimer.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"
#include "eng/TreeDump.h"

using namespace eng;
using namespace render_testing;

namespace {

using DirectorDrawTest = RenderTest;

// A small scene with a file picture, a memory-made frame, a progress bar and
// a render target drawn into once.
Scene* buildScene(RenderTest* t, const std::string& a, const std::string& b) {
    (void)t;
    Scene* scene = Scene::create();
    Sprite* bg = Sprite::create(a);
    bg->setPosition(32, 32);
    scene->addChild(bg);
    Sprite* turned = Sprite::create(b);
    turned->setPosition(20, 44);
    turned->setRotation(30);
    turned->setOpacity(200);
    scene->addChild(turned, 2);
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(b));
    // The bar lies over the lower right of the background, at x 44 to 56 and y 14 to 26, clear of
    // the turned sprite and of the render target, so each of them has pixels of its own in the
    // comparison.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(60);
    bar->setPosition(50, 20);
    scene->addChild(bar, 3);
    RenderTexture* rt = RenderTexture::create(24, 24);
    rt->setPosition(44, 44);
    // The clear fills the target with half blue, and the 12 x 12 dot covers only its middle. On
    // screen the target spans 32 to 56 and the dot 38 to 50, which leaves a rim where the clear
    // colour alone can be checked.
    rt->beginWithClear(0, 0, 0.5f, 0.5f);
    Sprite* dot = Sprite::create(b);
    dot->setPosition(12, 12);
    rt->drawNode(dot);
    rt->end();
    scene->addChild(rt, 4);
    return scene;
}

TEST_F(DirectorDrawTest, AFrameIsTheSameBeforeAndAfterAContextLoss) {
    Image big(64, 64);
    // Red grows with x and green with y, so a reloaded picture that came back shifted, mirrored or
    // upside down would not compare equal. The largest value is 63 * 4 = 252, which still fits a
    // byte.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = big.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = 90, p[3] = 255;
        }
    const std::string a = writePicture("bg.png", big);
    const std::string b = writePicture("b.png", solid(12, 12, {250, 200, 10, 180}));
    director().runWithScene(buildScene(this, a, b));
    const Image before = frame();
    // Counted after the first frame, so whatever that frame had to create is already included, and
    // any rise after the loss means a second copy of something.
    const long texturesBefore = Texture2D::liveCount();

    loseContext();

    EXPECT_EQ(Texture2D::liveCount(), texturesBefore) << "nothing was made twice";
    const Image after = frame();
    // An assertion that stops the test, because the loop below indexes both images by the size of
    // the first.
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    // Counts channels, not pixels. A difference of one step is let through as rounding. The bytes
    // widen to int before the subtraction, so a darker pixel gives a negative number and does not
    // wrap.
    int differing = 0;
    for (std::size_t i = 0; i < before.rgba.size(); ++i)
        if (std::abs(before.rgba[i] - after.rgba[i]) > 1) ++differing;
    EXPECT_EQ(differing, 0);
    // The render target was not drawn again: its contents came through.
    EXPECT_TRUE(near(pixelUp(after, 36, 36), pixelUp(before, 36, 36), 1));
    // The background's blue is 90 everywhere and neither the turned sprite nor the bar reaches
    // this point, so a value above 100 needs the target's own blue on top.
    EXPECT_GT(pixelUp(after, 34, 50)[2], 100) << "the target's blue is there";
}

// Lost without warning, nothing read back first (a browser does it): a
// target comes back as it was drawn. `copy` was drawn from `source`, which
// changed afterwards: it comes back as it was, not as `source` is now.
TEST_F(DirectorDrawTest, TargetsLostWithoutWarningComeBackAsDrawn) {
    const std::string red = writePicture("r.png", solid(8, 8, {255, 0, 0, 255}));
    Scene* scene = runScene();
    RenderTexture* painted = RenderTexture::create(16, 16);
    painted->setPosition(12, 12);
    painted->beginWithClear(0, 1, 0, 1);
    painted->end();
    Sprite* dot = Sprite::create(red);
    dot->setPosition(4, 4);
    // Stamps, as the paint layers draw them: each its own begin and end.
    for (const bool greenOnly : {false, true}) {
        // First pass: all channels at (4, 4), which leaves a red square. Second pass: green and
        // alpha only at (12, 12), where red's green of 0 replaces the 255 and red and blue stay 0,
        // so the square turns black. A replay that forgot the mask would make it red.
        painted->begin();
        if (greenOnly) Renderer::instance().setColorMask(false, true, false, true);
        painted->drawNode(dot);
        // The mask is opened again before the pass ends, so the narrowed one applies to this one
        // stamp and not to later drawing.
        Renderer::instance().setColorMask(true, true, true, true);
        painted->end();
        dot->setPosition(12, 12);
    }
    scene->addChild(painted);
    RenderTexture* source = RenderTexture::create(16, 16);
    // Placed in the middle of a 16 x 16 target, so when it is drawn into `copy` it fills that
    // target exactly. It is never added to the scene itself.
    source->setPosition(8, 8);
    source->beginWithClear(0, 0, 1, 1);
    source->end();
    RenderTexture* copy = RenderTexture::create(16, 16);
    copy->setPosition(48, 48);
    copy->beginWithClear(0, 0, 0, 0);
    copy->drawNode(source);
    copy->end();
    // White here against the blue that `copy` took: a restore that drew `source` again in its
    // present state would turn (48, 48) white.
    source->clear(1, 1, 1, 1);
    scene->addChild(copy);
    const Image before = frame();
    // `painted` spans 4 to 20 on screen, so screen (8, 8) is target (4, 4) in the red stamp, (15,
    // 15) is target (11, 11) in the green-only stamp, and (6, 17) is target (2, 13), which neither
    // stamp touched.
    EXPECT_TRUE(near(pixelUp(before, 8, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixelUp(before, 15, 15), {0, 0, 0, 255})) << "red's green over green";
    EXPECT_TRUE(near(pixelUp(before, 6, 17), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixelUp(before, 48, 48), {0, 0, 255, 255}));

    std::string why;
    ASSERT_TRUE(gl().recreateContext(&why)) << why;
    // A new context starts with default state and none of the old objects. The remembered state
    // goes first, so that no later call is skipped as already done; then programs, primitives and
    // textures are made again, and the director's defaults and the view's framebuffer are set
    // before a frame is drawn.
    Renderer::instance().invalidateStateCache();
    EXPECT_TRUE(Renderer::instance().reloadDefaultPrograms());
    Renderer::instance().reinitPrimitives();
    TextureCache::instance().reloadAllTextures();
    director().setGLDefaultValues();
    gl().bindViewFramebuffer();
    const Image after = frame();
    for (const auto& [x, y] : {std::pair{8, 8}, {15, 15}, {6, 17}, {48, 48}})
        EXPECT_TRUE(near(pixelUp(after, x, y), pixelUp(before, x, y), 1)) << x << ", " << y;
    // And it still draws, and a clear of the whole target starts it afresh.
    painted->beginWithClear(0, 0, 1, 1);
    // The point checked next, (12, 12), is the target's centre, where the two old stamps meet, so
    // any trace of them would spoil the blue.
    painted->end();
    EXPECT_TRUE(near(pixelUp(frame(), 12, 12), {0, 0, 255, 255}));
}

TEST_F(DirectorDrawTest, TimedTransitionsFadeThroughBlackOrCrossFade) {
    const std::string red = writePicture("r.png", solid(64, 64, {255, 0, 0, 255}));
    const std::string blue = writePicture("b.png", solid(64, 64, {0, 0, 255, 255}));
    auto sceneOf = [](const std::string& f) {
        Scene* s = Scene::create();
        Sprite* bg = Sprite::create(f);
        bg->setPosition(32, 32);
        s->addChild(bg);
        return s;
    };
    // Sixty ticks make the second. The plain fade spends its first half going to black, so tick 15
    // is halfway through that half and red is 128. The cross-fade runs the whole time, so at tick
    // 15 red is 255 * 0.75 = 191 and blue 255 * 0.25 = 64.
    struct Case {
        const char* what;
        bool cross;
        int ticks;  // of a 1 s transition
        Rgba want;
    } cases[] = {
        {"fade, a quarter in: the old scene half dark", false, 15, {128, 0, 0, 255}},
        {"fade, half way: black", false, 30, {0, 0, 0, 255}},
        {"fade, three quarters: the new scene half dark", false, 45, {0, 0, 128, 255}},
        {"cross-fade, a quarter in", true, 15, {191, 0, 64, 255}},
        {"cross-fade, half way", true, 30, {128, 0, 128, 255}},
        {"cross-fade, done", true, 61, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one process, so each begins with a fresh director and no scene or
        // transition left from the case before.
        Director::reset();
        setView(64, 64);
        director().runWithScene(sceneOf(red));
        // The red scene has to be the running one before it is replaced, otherwise there is
        // nothing to fade from.
        tick();
        director().replaceScene(c.cross ? TransitionCrossFade::create(1.0, sceneOf(blue))
                                        : TransitionFade::create(1.0, sceneOf(blue)));
        tick();  // the transition starts
        tick(c.ticks);
        EXPECT_TRUE(near(pixelUp(frame(), 32, 32), c.want, 3));
    }
}

TEST_F(DirectorDrawTest, DrawingChangesNothingATickReads) {
    writePicture("b.png", solid(8, 8, {255, 0, 0, 255}));
    Texture2D* t = Texture2D::createWithImage(solid(4, 2, {0, 255, 0, 255}), "");
    // The two frames are the left and right halves of one 4 x 2 texture. They are registered once,
    // outside `run`, and looked up by name in both runs, so they must outlast the director's
    // reset.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, {0, 0, 2, 2}), "x1.png");
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, {2, 0, 2, 2}), "x2.png");
    // Plays the same scene from a fresh start and returns one text dump of the tree per tick.
    // Drawing is the only difference between the two runs, so any difference in the dumps comes
    // from drawing.
    auto run = [&](bool draw) {
        Director::reset();
        setView(64, 64);
        Scene* scene = runScene();
        Sprite* s = Sprite::create("b.png");
        scene->addChild(s);
        s->runAction(MoveTo::create(1.0, {50, 50}));
        s->runAction(RotateBy::create(1.0, 90));
        Sprite* anim = Sprite::createWithSpriteFrameName("x1.png");
        scene->addChild(anim);
        Animation* a = Animation::create();
        a->setDelayPerUnit(0.1f);
        a->addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName("x1.png"));
        a->addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName("x2.png"));
        anim->runAction(RepeatForever::create(Animate::create(a)));
        std::vector<std::string> dumps;
        // Forty ticks are two thirds of a second: the move and the turn are still under way at the
        // end, and the animation, at 0.1 s or six ticks a frame, has switched pictures several
        // times.
        for (int i = 0; i < 40; ++i) {
            tick();
            if (draw) frame();
            dumps.push_back(dumpTree(director().runningScene()));
        }
        return dumps;
    };
    // The arguments may be evaluated in either order. That does not matter, since each run resets
    // the director first.
    EXPECT_EQ(run(true), run(false));
}

// In the background no frame is drawn: the framebuffer keeps what it had
// until the first frame after the return.
TEST_F(DirectorDrawTest, NothingIsDrawnWhileTheAnimationIsStopped) {
    writePicture("r.png", solid(64, 64, {255, 0, 0, 255}));
    Scene* scene = runScene();
    Sprite* s = Sprite::create("r.png");
    s->setPosition(32, 32);
    scene->addChild(s);
    tick();
    EXPECT_TRUE(near(pixelUp(frame(), 32, 32), {255, 0, 0, 255}));
    director().stopAnimation();
    // The next two renderer calls go round the director, so the view's framebuffer is bound by
    // hand for them.
    gl().bindViewFramebuffer();
    Renderer& r = Renderer::instance();
    r.beginFrame(64, 64, {64, 64}, {0, 0, 1, 1});  // the view shows blue now
    r.endFrame();
    EXPECT_TRUE(near(pixelUp(frame(), 32, 32), {0, 0, 255, 255}));
    // The blue frame was a clear without any sprite, so the count stays at zero unless the stopped
    // director drew its scene after all.
    EXPECT_EQ(r.stats().drawCalls, 0u);
    director().startAnimation();
    // No tick comes between, so the red must come from the scene as it stood when drawing stopped.
    EXPECT_TRUE(near(pixelUp(frame(), 32, 32), {255, 0, 0, 255}));
}

}  // namespace
