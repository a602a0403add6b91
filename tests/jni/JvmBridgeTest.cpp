// The host bridge against a real Java VM, with stand-in host classes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "EventRecorder.h"
#include "JvmHarness.h"
#include "LocalRefs.h"
#include "lunetta/HostBridge.h"

namespace {

namespace localrefs = jvmtest::localrefs;
using jvmtest::HostCallSeen;
using jvmtest::takeHostCalls;
using jvmtest::u16;
using lunetta::host::kAppActivityClass;
using lunetta::host::kHostActivityClass;
using testing::HasSubstr;

// gtest builds a new fixture object for each test, so `events` belongs to a single test, while the
// recorded Java calls live in the VM and outlast it.
class JvmBridgeTest : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        // Drops whatever an earlier test left recorded, since the tests compare the whole list of
        // calls and one stray entry would fail them.
        takeHostCalls();
    }
    testing_support::EventRecorder events;
};

// The harness must hear checked JNI and count local references, or the checks
// below prove nothing. Nothing here reads the VM's wording, which changes
// between releases.
TEST_F(JvmBridgeTest, HarnessSeesCheckedJniWarnings) {
    JNIEnv* e = jvmtest::env();
    const jmethodID count = e->GetStaticMethodID(jvmtest::hostCallsClass(), "count", "()I");
    // A Java call may leave an exception pending, so checked JNI wants a check before the next JNI
    // call. The result is dropped because only that missing check matters.
    e->CallStaticIntMethod(jvmtest::hostCallsClass(), count);
    jclass unchecked = e->FindClass("java/lang/String");  // no exception check in between
    // Too late for the FindClass above, which has already earned its warning, but it settles the
    // call before the JNI use that follows.
    e->ExceptionCheck();
    e->DeleteLocalRef(unchecked);
    EXPECT_NE(takeVmOutput(), "") << "checked JNI let a call without an exception check pass";

    const std::size_t before = localrefs::held();
    // Asks for a single slot, then makes 100 references without deleting any. The fault is due at
    // the reference that takes the frame one past `kRoom`, and the later ones must not add further
    // reports.
    ASSERT_EQ(e->PushLocalFrame(1), 0);
    for (int i = 0; i < 100; ++i)
        e->NewStringUTF("kept");
    EXPECT_EQ(localrefs::held(), before + 100);
    e->PopLocalFrame(nullptr);
    takeVmOutput();  // some Java 17 releases warn of that frame too, later ones do not
    EXPECT_EQ(localrefs::held(), before) << "a popped frame frees what it held";
    EXPECT_THAT(localrefs::takeFaults(),
                testing::ElementsAre(HasSubstr(std::to_string(localrefs::kRoom + 1))))
        << "one frame over its room, reported once";

    // The count must also fall for a reference deleted singly, not just when a whole frame is
    // popped.
    jstring kept = e->NewStringUTF("kept");
    EXPECT_EQ(localrefs::held(), before + 1);
    e->DeleteLocalRef(kept);
    EXPECT_EQ(localrefs::held(), before);
}

TEST_F(JvmBridgeTest, EachHostMethodGetsItsArgument) {
    int sinkCalls = 0;
    // The generic lambda accepts whatever three arguments the sink is given. It holds `sinkCalls`
    // by reference, so the sink has to be reset before this test returns; no ASSERT stands between
    // that could leave early.
    lunetta::host::setSink([&](auto, auto, auto) { ++sinkCalls; });
    lunetta::host::openURL("market://details?id=com.quillmoth.lunetta");
    lunetta::host::showChartBoostInterstital("quit");
    lunetta::host::setAdmobBannerVisibility("true");
    lunetta::host::setSink({});

    const std::vector<HostCallSeen> expected = {
        {"LunettaActivity.openURL", u16("market://details?id=com.quillmoth.lunetta")},
        {"Lunetta.showChartBoostInterstital", u16("quit")},
        {"Lunetta.setAdmobBannerVisibility", u16("true")},
    };
    EXPECT_EQ(takeHostCalls(), expected);
    EXPECT_EQ(sinkCalls, 0) << "with a Java VM nothing goes to the sink";
    // Events name the class by its full slashed path, while the Java side records the bare class
    // name.
    EXPECT_THAT(events.subjects(eng::EventKind::HostCall),
                testing::ElementsAre("com/quillmoth/lunetta/engine/LunettaActivity.openURL",
                                     "com/quillmoth/lunetta/Lunetta.showChartBoostInterstital",
                                     "com/quillmoth/lunetta/Lunetta.setAdmobBannerVisibility"));
}

TEST_F(JvmBridgeTest, TextArrivesIntact) {
    const struct {
        std::string_view utf8;
        std::u16string java;
    } cases[] = {
        {"", u""},
        {"Prinzessin Größe, château", u"Prinzessin Größe, château"},
        {"城の王女さま", u"城の王女さま"},
        {"👑🐸✨", u"👑🐸✨"},  // 4-byte forms: surrogate pairs in Java
        {std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xff"
         "ok\xe2\x82",
         u"\uFFFDok\uFFFD"},  // not UTF-8
    };
    // JNI's own string form is modified UTF-8, which writes a zero byte and 4-byte characters
    // differently, so those rows would not survive bytes handed straight to NewStringUTF. The
    // explicit length 3 keeps the text after the zero. In the last row the stray \xff becomes one
    // U+FFFD, and the cut-off pair \xe2\x82 becomes one as well, not two.
    for (const auto& c : cases) {
        // Cleared per case, so that the count of 1 and `back()` below speak of this case's call
        // alone.
        events.clear();
        lunetta::host::callStatic(kHostActivityClass, "openURL", c.utf8);
        const std::vector<HostCallSeen> expected = {{"LunettaActivity.openURL", c.java}};
        EXPECT_EQ(takeHostCalls(), expected) << "argument: " << c.utf8;
        ASSERT_EQ(events.count(eng::EventKind::HostCall), 1u);
        EXPECT_EQ(events.events.back().detail, c.utf8) << "the event keeps the bytes as given";
    }
}

TEST_F(JvmBridgeTest, MissingLookupsAreSkippedAndLeaveNoException) {
    const struct {
        const char* what;
        std::string_view classPath;
        std::string_view method;
    } cases[] = {
        {"missing class", "com/quillmoth/lunetta/NoSuchActivity", "openURL"},
        {"missing method", kAppActivityClass, "noSuchMethod"},
        {"other signature", kAppActivityClass, "takesInt"},
        {"instance method", kAppActivityClass, "notStatic"},
        {"initialiser throws", "com/quillmoth/lunetta/test/BrokenInit", "call"},
        {"initialiser threw before", "com/quillmoth/lunetta/test/BrokenInit", "call"},
        {"dotted class path", "com.quillmoth.lunetta.Lunetta", "setAdmobBannerVisibility"},
        {"descriptor form", "Lcom/quillmoth/lunetta/Lunetta;", "setAdmobBannerVisibility"},
        {"empty method", kAppActivityClass, ""},
    };
    // The order of the two BrokenInit rows matters: the first use runs the initialiser and fails
    // there, after which the VM keeps the class marked as broken and refuses it with a different
    // error.
    for (const auto& c : cases) {
        events.clear();
        lunetta::host::callStatic(c.classPath, c.method, "x");
        // An exception left pending would make nearly every later JNI call on this thread invalid,
        // far from its cause.
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck()) << c.what;
        EXPECT_TRUE(takeHostCalls().empty()) << c.what;
        EXPECT_EQ(events.count(eng::EventKind::HostCall), 1u) << c.what << ": still reported";
    }
    lunetta::host::setAdmobBannerVisibility("true");
    EXPECT_EQ(takeHostCalls().size(), 1u) << "JNI is still usable";
}

TEST_F(JvmBridgeTest, ExceptionFromTheJavaMethodIsCleared) {
    JNIEnv* e = jvmtest::env();
    const jfieldID throwNext = e->GetStaticFieldID(jvmtest::hostCallsClass(), "throwNext", "Z");
    e->SetStaticBooleanField(jvmtest::hostCallsClass(), throwNext, JNI_TRUE);
    lunetta::host::showChartBoostInterstital("mid");
    // Checked before the second call, which would otherwise run with the first one's exception
    // still pending.
    EXPECT_FALSE(e->ExceptionCheck());
    lunetta::host::showChartBoostInterstital("main");
    const std::vector<HostCallSeen> expected = {
        {"Lunetta.showChartBoostInterstital", u16("mid")},
        {"Lunetta.showChartBoostInterstital", u16("main")},
    };
    EXPECT_EQ(takeHostCalls(), expected);
}

// Counted, not left to the VM's own reports (later Java 17 releases make none).
TEST_F(JvmBridgeTest, TenThousandCallsLeaveNoLocalReference) {
    JNIEnv* e = jvmtest::env();
    const jmethodID clear = e->GetStaticMethodID(jvmtest::hostCallsClass(), "clear", "()V");
    // In a frame of its own, so a leak is freed before the next test.
    ASSERT_EQ(e->PushLocalFrame(1), 0);
    // Taken inside the new frame. A single reference leaked per call would show as `before` +
    // 10000.
    const std::size_t before = localrefs::held();
    for (int i = 0; i < 10000; ++i)
        lunetta::host::showChartBoostInterstital("mid");
    EXPECT_EQ(localrefs::held(), before);
    e->PopLocalFrame(nullptr);
    EXPECT_EQ(jvmtest::hostCallCount(), 10000);
    // `hostCallCount` leaves the records in place, so they are cleared here for the worker's count
    // to start from zero again.
    e->CallStaticVoidMethod(jvmtest::hostCallsClass(), clear);
    ASSERT_FALSE(e->ExceptionCheck());

    // On a thread the bridge attached itself, where nothing else frees them.
    std::size_t workerHeld = 1;
    std::thread worker([&] {
        for (int i = 0; i < 10000; ++i)
            lunetta::host::openURL("https://quillmoth.example/");
        // Local references belong to a thread, so the worker has to count its own. The join below
        // makes the value visible to the test, and the starting 1 shows that it was really
        // written.
        workerHeld = localrefs::held();
    });
    worker.join();
    EXPECT_EQ(workerHeld, 0u);
    EXPECT_EQ(jvmtest::hostCallCount(), 10000);
    e->CallStaticVoidMethod(jvmtest::hostCallsClass(), clear);
    ASSERT_FALSE(e->ExceptionCheck());
}

TEST_F(JvmBridgeTest, UnattachedThreadIsAttachedThenDetachedWhenItEnds) {
    // Each starts at a value the test would reject, so a worker that never stored its results
    // cannot pass.
    std::atomic<jint> before{JNI_OK}, after{JNI_ERR};
    std::thread worker([&] {
        JNIEnv* e = nullptr;
        // GetEnv only reports the state and does not attach the thread, so the bridge call below
        // still meets an unattached one.
        before = jvmtest::vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
        lunetta::host::openURL("from a native thread");
        // Still attached once the call has returned: the attachment lasts for the thread, not for
        // one call.
        after = jvmtest::vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    });
    // The detach is due as the thread ends, so the Java side can be asked about it only after the
    // join.
    worker.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(after, JNI_OK);
    const std::vector<HostCallSeen> expected = {
        {"LunettaActivity.openURL", u16("from a native thread")}};
    EXPECT_EQ(takeHostCalls(), expected);

    JNIEnv* e = jvmtest::env();
    jclass calls = jvmtest::hostCallsClass();
    auto name = static_cast<jstring>(e->CallStaticObjectMethod(
        calls, e->GetStaticMethodID(calls, "lastThreadName", "()Ljava/lang/String;")));
    ASSERT_FALSE(e->ExceptionCheck());
    const char* utf = e->GetStringUTFChars(name, nullptr);
    EXPECT_STREQ(utf, "lunetta-native");
    e->ReleaseStringUTFChars(name, utf);
    e->DeleteLocalRef(name);
    // A Java Thread object for a native thread counts as alive until that thread detaches, even if
    // the native thread itself is gone.
    const jboolean alive =
        e->CallStaticBooleanMethod(calls, e->GetStaticMethodID(calls, "lastThreadAlive", "()Z"));
    ASSERT_FALSE(e->ExceptionCheck());
    EXPECT_FALSE(alive) << "the thread ended attached";
}

}  // namespace
