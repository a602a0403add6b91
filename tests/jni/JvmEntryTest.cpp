// The native methods as the Android host calls them, through Java, with the
// test application. Declared in the order a process meets them: the first
// test needs a process in which no surface came yet; the last one ends the game.
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EventRecorder.h"
#include "JvmHarness.h"
#include "TestApplication.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Notification.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"
#include "lunetta/HostLifecycle.h"
#include "lunetta/TickClock.h"

namespace {

using eng::Director;
using jvmtest::callNative;
using jvmtest::callNativeBoolean;
using testapp::counters;

constexpr jint kWidth = 300, kHeight = 400;

// GL objects of one kind in the current context (names are small numbers).
int countGLObjects(GLboolean (*is)(GLuint)) {
    int n = 0;
    for (GLuint name = 1; name < 512; ++name)
        n += is(name) ? 1 : 0;
    return n;
}

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kTickNanos = (kSecond + 59) / 60;

// The real clock the render calls read: the tests move it.
std::int64_t gNow = 0;

class JvmEntryTest : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        ASSERT_NE(jvmtest::gl(), nullptr) << jvmtest::glWhy();
        lunetta::host::setRealTimeClock([] { return gNow; });
    }
    void TearDown() override {
        lunetta::host::setRealTimeClock(nullptr);
        JvmTest::TearDown();
    }
    // The host's render call, `after` real time since the last (one tick by default).
    static bool render(std::int64_t after = kTickNanos) {
        gNow += after;
        return callNativeBoolean("nativeRender");
    }
    static std::uint64_t ticks() { return Director::instance().ticks(); }
    // The first surface, unless an earlier test brought it.
    void launch() {
        if (!Director::instance().openGLView()) callNative("nativeInit", "(II)V", kWidth, kHeight);
        ASSERT_NE(testapp::inputLayer(), nullptr);
    }
    static void expectPictureShown(const char* when) {
        const eng::Image frame = jvmtest::gl()->readFrame();
        const std::uint8_t* px = frame.pixel(frame.width / 2, frame.height / 2);
        EXPECT_EQ(std::vector<int>(px, px + 4), std::vector<int>(std::begin(testapp::kPictureRgba),
                                                                 std::end(testapp::kPictureRgba)))
            << when;
    }
    testing_support::EventRecorder events;
};

TEST_F(JvmEntryTest, FirstSurfaceLaunchesLaterSurfacesOnlyRestore) {
    if (Director::instance().openGLView() || eng::Application::instance())
        GTEST_SKIP() << "needs a process in which no surface came yet (run this test alone)";
    const unsigned long glErrorsAtStart = eng::Renderer::instance().glErrorCount();

    callNative("nativeInit", "(II)V", kWidth, kHeight);
    EXPECT_EQ(counters().created, 1);
    EXPECT_EQ(counters().launched, 1);
    EXPECT_EQ(Director::instance().openGLView(), &eng::GLView::shared());
    EXPECT_EQ(eng::GLView::shared().frameSize(), (eng::Size{300, 400}));
    EXPECT_EQ(Director::instance().frameSize(), (eng::Size{300, 400}));
    eng::Scene* scene = Director::instance().runningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(events.count(eng::EventKind::Notification), 0u);
    EXPECT_TRUE(render());
    expectPictureShown("first surface");

    // The host's surface is rebuilt: a new context, everything GL held is gone.
    std::string why;
    ASSERT_TRUE(jvmtest::gl()->recreateContext(&why)) << why;
    const unsigned generation = eng::Renderer::instance().generation();
    const int texturesOfTheView = countGLObjects(glIsTexture);
    struct Seen {
        int posts = 0;
        eng::Ref* object = nullptr;
        unsigned generation = 0;
        int programs = 0;
        int textures = 0;
        bool blendOn = true;
    } seen;
    eng::RefPtr<eng::Node> watcher(eng::Node::create());
    eng::NotificationCenter::instance().addObserver(
        watcher.get(), lunetta::host::kComeToForegroundNotification, [&](eng::Ref* object) {
            ++seen.posts;
            seen.object = object;
            seen.generation = eng::Renderer::instance().generation();
            seen.programs = countGLObjects(glIsProgram);
            seen.textures = countGLObjects(glIsTexture);
            seen.blendOn = glIsEnabled(GL_BLEND);  // a new context starts with blending off
        });
    events.clear();

    callNative("nativeInit", "(II)V", kWidth, kHeight);
    EXPECT_EQ(counters().created, 1) << "a second application";
    EXPECT_EQ(counters().launched, 1);
    EXPECT_EQ(Director::instance().runningScene(), scene);
    EXPECT_EQ(
        events.count(eng::EventKind::Notification, lunetta::host::kComeToForegroundNotification),
        1u);
    EXPECT_EQ(seen.posts, 1);
    EXPECT_EQ(seen.object, nullptr);
    // Before the notification: state cache invalidated, programs and every
    // live texture made anew in the new context.
    EXPECT_EQ(seen.generation, generation + 1);
    EXPECT_GE(seen.programs, 1);
    EXPECT_GE(seen.textures, texturesOfTheView + eng::Texture2D::liveCount());
    EXPECT_FALSE(seen.blendOn) << "the default GL values come after the notification";
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "and are set in the end";
    eng::NotificationCenter::instance().removeAllObservers(watcher.get());

    EXPECT_TRUE(render());
    expectPictureShown("after the context was lost: programs, buffers and texture are back");
    EXPECT_EQ(eng::Renderer::instance().glErrorCount(), glErrorsAtStart);
}

TEST_F(JvmEntryTest, TouchesReachTheScreenInDesignUnits) {
    launch();
    testapp::InputLayer* layer = testapp::inputLayer();
    layer->touches.clear();
    JNIEnv* e = jvmtest::env();
    auto ints = [e](std::initializer_list<jint> v) {
        jintArray a = e->NewIntArray(static_cast<jsize>(v.size()));
        e->SetIntArrayRegion(a, 0, static_cast<jsize>(v.size()), std::data(v));
        return a;
    };
    auto floats = [e](std::initializer_list<jfloat> v) {
        jfloatArray a = e->NewFloatArray(static_cast<jsize>(v.size()));
        e->SetFloatArrayRegion(a, 0, static_cast<jsize>(v.size()), std::data(v));
        return a;
    };
    const char* kSig = "([I[F[F)V";
    // 300 x 400 view pixels, y down, onto 768 x 1024 design units, y up.
    struct Step {
        const char* method;
        jintArray ids;
        jfloatArray xs, ys;
    };
    const Step steps[] = {
        {"nativeTouchesBegin", ints({3, 5}), floats({150, 30}), floats({100, 380})},
        {"nativeTouchesMove", ints({3}), floats({0}), floats({0})},
        {"nativeTouchesEnd", ints({3}), floats({300}), floats({400})},
        {"nativeTouchesCancel", ints({5}), floats({30}), floats({380})},
        // Arrays of different lengths: only the pointers all three describe.
        {"nativeTouchesBegin", ints({7, 8}), floats({150}), floats({100, 200})},
        {"nativeTouchesBegin", nullptr, nullptr, nullptr},
        {"nativeTouchesEnd", ints({7}), floats({150}), floats({100})},
    };
    for (const Step& s : steps) {
        callNative(s.method, kSig, s.ids, s.xs, s.ys);
        EXPECT_TRUE(render());
    }
    using P = eng::TouchPhase;
    const struct {
        P phase;
        int id;
        float x, y;
    } expected[] = {
        {P::Began, 3, 384, 768}, {P::Began, 5, 76.8f, 51.2f},     {P::Moved, 3, 0, 1024},
        {P::Ended, 3, 768, 0},   {P::Cancelled, 5, 76.8f, 51.2f}, {P::Began, 7, 384, 768},
        {P::Ended, 7, 384, 768},
    };
    ASSERT_EQ(layer->touches.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const testapp::SeenTouch& t = layer->touches[i];
        EXPECT_EQ(t.phase, expected[i].phase) << i;
        EXPECT_EQ(t.id, expected[i].id) << i;
        EXPECT_NEAR(t.location.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(t.location.y, expected[i].y, 1e-3) << i;
    }
    for (const Step& s : steps) {
        e->DeleteLocalRef(s.ids);
        e->DeleteLocalRef(s.xs);
        e->DeleteLocalRef(s.ys);
    }
}

TEST_F(JvmEntryTest, BackKeyAndGoingToTheBackgroundAndBack) {
    launch();
    testapp::InputLayer* layer = testapp::inputLayer();
    const int backKeys = layer->backKeys;
    callNative("nativeBackKey", "()V");
    EXPECT_TRUE(render());
    EXPECT_EQ(layer->backKeys, backKeys + 1);

    // A render target's picture survives the context lost while in the background.
    eng::RefPtr<eng::Texture2D> target(eng::Texture2D::createTarget(8, 8));
    eng::Renderer& r = eng::Renderer::instance();
    ASSERT_TRUE(r.beginTarget(target.get()));
    r.clear({0, 0, 1, 1});
    r.endTarget();

    const testapp::Counters before = counters();
    const std::uint64_t ticks = Director::instance().ticks();
    callNative("nativeOnPause", "()V");
    EXPECT_EQ(counters().background, before.background + 1);
    glClearColor(1, 0, 1, 1);  // whatever the view shows now stays
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(render());
    EXPECT_EQ(Director::instance().ticks(), ticks) << "no frames in the background";
    const eng::Image away = jvmtest::gl()->readFrame();
    const std::uint8_t* px = away.pixel(away.width / 2, away.height / 2);
    EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{255, 0, 255, 255}))
        << "nothing drawn in the background";

    gNow += 30 * kSecond;  // away for half a minute: not played back
    std::string why;
    ASSERT_TRUE(jvmtest::gl()->recreateContext(&why)) << why;
    callNative("nativeOnResume", "()V");
    callNative("nativeInit", "(II)V", kWidth, kHeight);
    EXPECT_EQ(counters().foreground, before.foreground + 1);
    EXPECT_EQ(counters().created, before.created);
    EXPECT_TRUE(render());
    EXPECT_EQ(Director::instance().ticks(), ticks + 1);
    expectPictureShown("back from the background");
    const std::vector<std::uint8_t> texels = target->readPixels();
    ASSERT_EQ(texels.size(), 8u * 8u * 4u);
    EXPECT_EQ(std::vector<int>(texels.begin(), texels.begin() + 4),
              (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(JvmEntryTest, SurfaceChangedResizesTheFrame) {
    launch();
    callNative("nativeSurfaceChanged", "(II)V", jint(600), jint(800));
    EXPECT_EQ(Director::instance().frameSize(), (eng::Size{600, 800}));
    callNative("nativeSurfaceChanged", "(II)V", jint(0), jint(-5));
    EXPECT_EQ(Director::instance().frameSize(), (eng::Size{600, 800}));
    callNative("nativeSurfaceChanged", "(II)V", kWidth, kHeight);
    EXPECT_EQ(Director::instance().frameSize(), (eng::Size{300, 400}));
}

TEST_F(JvmEntryTest, RenderCallsPlayTheGameAtRealSpeed) {
    launch();
    EXPECT_TRUE(render());
    // A phone that draws 30 frames a second, for 2 s.
    const std::uint64_t start = ticks();
    const std::int64_t t0 = gNow;
    for (int k = 1; k <= 60; ++k) {
        gNow = t0 + k * kSecond / 30;
        EXPECT_TRUE(callNativeBoolean("nativeRender"));
    }
    EXPECT_EQ(ticks() - start, 120u);
    // A 10 s stall: a few ticks at once, the rest dropped.
    const std::uint64_t stalled = ticks();
    EXPECT_TRUE(render(10 * kSecond));
    EXPECT_EQ(ticks() - stalled,
              static_cast<std::uint64_t>(lunetta::host::TickClock::kDefaultMaxTicks));
    EXPECT_TRUE(render());
    EXPECT_EQ(ticks() - stalled, lunetta::host::TickClock::kDefaultMaxTicks + 1u);
    // Faster than 60 a second: every call draws, a tick comes once one is due.
    const std::uint64_t fast = ticks();
    EXPECT_TRUE(render(10'000'000));
    EXPECT_EQ(ticks(), fast);
    expectPictureShown("a call with no tick due");
    EXPECT_TRUE(render(10'000'000));
    EXPECT_EQ(ticks(), fast + 1);
}

// Last: the game stays ended for the rest of the process.
TEST_F(JvmEntryTest, RenderAnswersFalseOnceTheGameEnds) {
    launch();
    EXPECT_TRUE(render());
    Director::instance().end();
    EXPECT_FALSE(render());
}

}  // namespace
