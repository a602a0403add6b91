// The host bridge without a Java VM (desktop, headless), and the UTF-16
// conversion Java strings are made with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventRecorder.h"
#include "Utf16.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/HeadlessGL.h"
#include "lunetta/HostBridge.h"
#include "lunetta/HostLifecycle.h"

namespace {

using lunetta::host::HostCall;

TEST(HostBridge, WithoutJavaEveryCallGoesToTheSinkAndIsReported) {
    testing_support::EventRecorder events;
    std::vector<HostCall> sunk;
    lunetta::host::setSink(
        [&](std::string_view cls, std::string_view method, std::string_view arg) {
            // The arguments are views, so they are copied into strings to be compared after the
            // call has returned.
            sunk.push_back({std::string(cls), std::string(method), std::string(arg)});
        });
    lunetta::host::openURL("https://quillmoth.example/privacy?account=4");
    lunetta::host::showChartBoostInterstital("quit");
    lunetta::host::setAdmobBannerVisibility("true");
    // A null argument is expected to arrive as an empty string, not to be dropped.
    lunetta::host::openURL(nullptr);
    // The explicit length keeps the NUL and the "b" after it; a plain C string would end at "a".
    lunetta::host::callStatic("com/quillmoth/lunetta/Lunetta", "custom",
                              std::string_view("a\0b", 3));
    // The sink captures the local `sunk` by reference, so it must be gone before this test
    // returns.
    lunetta::host::setSink({});

    // openURL goes to the activity class and the two advert calls to the app class, while
    // callStatic passes on the class it was given.
    const std::vector<HostCall> expected = {
        {"com/quillmoth/lunetta/engine/LunettaActivity", "openURL",
         "https://quillmoth.example/privacy?account=4"},
        {"com/quillmoth/lunetta/Lunetta", "showChartBoostInterstital", "quit"},
        {"com/quillmoth/lunetta/Lunetta", "setAdmobBannerVisibility", "true"},
        {"com/quillmoth/lunetta/engine/LunettaActivity", "openURL", ""},
        {"com/quillmoth/lunetta/Lunetta", "custom", std::string("a\0b", 3)},
    };
    EXPECT_EQ(sunk, expected);
    // The event stream tells the same story, split back by hostCallOf.
    std::vector<HostCall> reported;
    // The event's subject is the class path, a dot and the method; the argument is its detail. An
    // event that doesn't split makes value() throw, which fails the test.
    for (const eng::Event& e : events.of(eng::EventKind::HostCall))
        reported.push_back(lunetta::host::hostCallOf(e).value());
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(events.events.front().subject,
              "com/quillmoth/lunetta/engine/LunettaActivity.openURL");
}

TEST(HostBridge, WithNoSinkCallsAreOnlyReported) {
    testing_support::EventRecorder events;
    // An empty function means no sink. The event must come all the same, so reporting doesn't
    // depend on anyone receiving the call.
    lunetta::host::setSink({});
    lunetta::host::showChartBoostInterstital("mid");
    ASSERT_EQ(events.count(eng::EventKind::HostCall), 1u);
    EXPECT_EQ(events.events[0].detail, "mid");
}

TEST(HostBridge, HostCallOfIgnoresOtherEvents) {
    // The first has a subject that would split but the wrong kind; the second has the right kind
    // but no dot to split at.
    EXPECT_FALSE(lunetta::host::hostCallOf({eng::EventKind::DebugLog, 0, 0, "a/B.c", "x"}));
    EXPECT_FALSE(lunetta::host::hostCallOf({eng::EventKind::HostCall, 0, 0, "no-dot", "x"}));
}

// Ill-formed input becomes U+FFFD, once for each longest start of a valid sequence and once for
// each byte that can start none. E2 82 before "A" is one good start cut short, so it gives one
// mark and the "A" survives. C0 can never lead, so C0 80 gives two. E0 does not allow 80 as its
// second byte, so E0 80 80 gives three.
TEST(Utf8ToUtf16, WellFormedAndIllFormedInput) {
    const struct {
        const char* what;
        // A view rather than a C string, so that the row with a NUL keeps its full length.
        std::string_view in;
        // Compared unit by unit, so code points past U+FFFF must be two units: U+1F451 less
        // 0x10000 is 0xF451, which splits into D83D and DC51.
        std::u16string out;
    } cases[] = {
        {"ascii", "quit", u"quit"},
        {"two and three bytes", "Größe €", u"Größe €"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x91\x91", u"\U0001F451"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a NUL stays", std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xF5\xFF", u"\uFFFD\uFFFD"},
        {"cut off before ascii",
         "\xE2\x82"
         "A",
         u"\uFFFDA"},
        {"cut off at the end", "ok\xF0\x9F\x91", u"ok\uFFFD"},
        {"cut off by another lead", "\xE2\xC3\xA9", u"\uFFFDé"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lunetta::utf8ToUtf16(c.in), c.out) << c.what;
}

// An application whose launch attached no GL view is still the one: a later
// surface restores and must not build a second.
int gCreated = 0, gLaunched = 0;

struct ViewlessApplication : eng::Application {
    // Reports success without touching a GL view, which is the state this test needs: launched,
    // but with no view to tell by.
    bool applicationDidFinishLaunching() override {
        ++gLaunched;
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(HostLifecycle, LaterSurfacesBuildNoSecondApplication) {
    std::string why;
    auto gl = eng::HeadlessGL::create(64, 64, &why);
    ASSERT_TRUE(gl) << why;
    // The test needs a process in which no application exists yet; otherwise the first
    // rendererInit would have nothing to create and the counts would mean nothing.
    ASSERT_EQ(eng::Application::instance(), nullptr);
    testing_support::EventRecorder events;
    // Captures nothing, so it counts through the globals.
    auto create = []() -> eng::Application* {
        ++gCreated;
        return new ViewlessApplication();
    };
    // The first surface creates and launches the application, and the frame size is set although
    // no view was attached.
    lunetta::host::rendererInit(120, 160, create);
    EXPECT_EQ(eng::GLView::shared().frameSize(), (eng::Size{120, 160}));
    // The second surface must take the restoring path: both counts stay at 1, and the foreground
    // notification is seen once over the two calls.
    lunetta::host::rendererInit(120, 160, create);
    EXPECT_EQ(gCreated, 1);
    EXPECT_EQ(gLaunched, 1);
    EXPECT_EQ(
        events.count(eng::EventKind::Notification, lunetta::host::kComeToForegroundNotification),
        1u);
}

}  // namespace
