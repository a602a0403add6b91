/*
 * A global test environment starts the Java VM, runs the library's JNI_OnLoad, binds the native
 * methods and makes the GL context, leaving the results in namespace globals. The free functions
 * below read those globals, so they work only once that environment is set up, and only on the
 * thread that created the VM, because a JNIEnv belongs to one thread. Around each test, the
 * fixture points descriptors 1 and 2 at a file, then restores them and searches what was written.
 */
#include "JvmHarness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>

#include "JniLayer.h"
#include "eng/Log.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace jvmtest {
namespace {

constexpr const char* kNativeClass = "com/quillmoth/lunetta/engine/LunettaNative";

JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
jclass gNativeClass = nullptr;  // global references
jclass gHostCalls = nullptr;
std::unique_ptr<eng::HeadlessGL> gGl;
std::string gGlWhy;

struct NativeMethod {
    const char* name;
    const char* signature;
};
// Name and signature must both match a native method declared in the Java class, or
// RegisterNatives fails for the table. For example, "([I[F[F)V" takes an int array and two float
// arrays and returns nothing.
constexpr NativeMethod kNatives[] = {
    {"nativeInit", "(II)V"},
    {"nativeSurfaceChanged", "(II)V"},
    {"nativeTouchesBegin", "([I[F[F)V"},
    {"nativeTouchesMove", "([I[F[F)V"},
    {"nativeTouchesEnd", "([I[F[F)V"},
    {"nativeTouchesCancel", "([I[F[F)V"},
    {"nativeBackKey", "()V"},
    {"nativeOnPause", "()V"},
    {"nativeOnResume", "()V"},
    {"nativeRender", "()Z"},
};

// The name the Java VM binds a native method to ("Java_a_b_C_m"); none of
// our names need escaping.
std::string exportedName(const char* cls, const char* method) {
    // With kNativeClass and "nativeRender" this gives
    // "Java_com_quillmoth_lunetta_engine_LunettaNative_nativeRender".
    std::string s = std::string("Java_") + cls + "_" + method;
    for (char& c : s)
        if (c == '/') c = '_';
    return s;
}

// FindClass gives a local reference, so it is promoted to a global one that stays valid until
// TearDown deletes it. On failure the result is null; ExceptionDescribe prints the pending
// exception and also clears it, so later JNI calls remain legal.
jclass globalClass(const char* name) {
    jclass local = gEnv->FindClass(name);
    if (!local) {
        gEnv->ExceptionDescribe();
        return nullptr;
    }
    auto global = static_cast<jclass>(gEnv->NewGlobalRef(local));
    gEnv->DeleteLocalRef(local);
    return global;
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        eng::setLogQuiet(true);
        // Must outlive JNI_CreateJavaVM, because the options hold a pointer into this string, not
        // a copy.
        std::string classPath = std::string("-Djava.class.path=") + LUNETTA_JNI_TEST_CLASSPATH;
        JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {classPath.data(), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &args), JNI_OK);
        ASSERT_EQ(JNI_OnLoad(gVm, nullptr), JNI_VERSION_1_4);

        gNativeClass = globalClass(kNativeClass);
        gHostCalls = globalClass("com/quillmoth/lunetta/test/HostCalls");
        ASSERT_TRUE(gNativeClass && gHostCalls);
        std::vector<JNINativeMethod> table;
        for (const NativeMethod& m : kNatives) {
            // dlsym sees only symbols in the dynamic symbol table, so an entry that is compiled
            // but not exported stops the setup here, with its name in the message.
            void* fn = dlsym(RTLD_DEFAULT, exportedName(kNativeClass, m.name).c_str());
            ASSERT_NE(fn, nullptr) << "no exported entry for " << m.name;
            table.push_back({const_cast<char*>(m.name), const_cast<char*>(m.signature), fn});
        }
        ASSERT_EQ(
            gEnv->RegisterNatives(gNativeClass, table.data(), static_cast<jint>(table.size())),
            JNI_OK);

        // A failure is not asserted: the pointer stays null and the reason is kept, so tests that
        // need no GL can still run.
        gGl = eng::HeadlessGL::create(300, 400, &gGlWhy);
    }

    void TearDown() override {
        gGl.reset();
        gEnv->DeleteGlobalRef(gNativeClass);
        gEnv->DeleteGlobalRef(gHostCalls);
        lunetta::jni::setJavaVM(nullptr);
        // The VM is not destroyed: DestroyJavaVM would wait forever for a
        // thread that ended attached, and the process ends next anyway.
    }
};

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// object, so nothing here deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// A null reference becomes the text "<null>", which keeps it distinct from an empty string. The
// length is passed on explicitly because GetStringChars does not promise a terminating zero.
std::u16string javaText(JNIEnv* e, jstring s) {
    if (!s) return u"<null>";
    const jsize n = e->GetStringLength(s);
    const jchar* chars = e->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(n));
    e->ReleaseStringChars(s, chars);
    return out;
}

// Works per UTF-16 unit: U+00E9 becomes one '?', a surrogate pair two.
std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace

JavaVM* vm() {
    return gVm;
}
JNIEnv* env() {
    return gEnv;
}
eng::HeadlessGL* gl() {
    return gGl.get();
}
const std::string& glWhy() {
    return gGlWhy;
}
jclass hostCallsClass() {
    return gHostCalls;
}

// Java returns a flat array of caller and argument in turn, so four strings make two entries. The
// bound i + 1 < n keeps the second read inside the array.
std::vector<HostCallSeen> takeHostCalls() {
    JNIEnv* e = gEnv;
    const jmethodID take = e->GetStaticMethodID(gHostCalls, "take", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(gHostCalls, take));
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        ADD_FAILURE() << "HostCalls.take threw";
        return {};
    }
    std::vector<HostCallSeen> out;
    const jsize n = e->GetArrayLength(array);
    for (jsize i = 0; i + 1 < n; i += 2) {
        auto who = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        auto arg = static_cast<jstring>(e->GetObjectArrayElement(array, i + 1));
        out.push_back({narrow(javaText(e, who)), javaText(e, arg)});
        // This thread never returns to a Java caller that would free its local references, so they
        // are deleted by hand on each pass.
        e->DeleteLocalRef(who);
        e->DeleteLocalRef(arg);
    }
    e->DeleteLocalRef(array);
    return out;
}

int hostCallCount() {
    const jmethodID count = gEnv->GetStaticMethodID(gHostCalls, "count", "()I");
    const jint n = gEnv->CallStaticIntMethod(gHostCalls, count);
    EXPECT_FALSE(gEnv->ExceptionCheck());
    return n;
}

void callNative(const char* name, const char* signature, ...) {
    const jmethodID id = gEnv->GetStaticMethodID(gNativeClass, name, signature);
    ASSERT_NE(id, nullptr) << name;
    va_list ap;
    va_start(ap, signature);
    // The V form reads the arguments by the method's signature. C varargs promote a float to
    // double, and JNI expects that promotion.
    gEnv->CallStaticVoidMethodV(gNativeClass, id, ap);
    va_end(ap);
    EXPECT_FALSE(gEnv->ExceptionCheck()) << name << " left an exception pending";
}

bool callNativeBoolean(const char* name) {
    const jmethodID id = gEnv->GetStaticMethodID(gNativeClass, name, "()Z");
    EXPECT_NE(id, nullptr) << name;
    const jboolean r = gEnv->CallStaticBooleanMethod(gNativeClass, id);
    EXPECT_FALSE(gEnv->ExceptionCheck()) << name << " left an exception pending";
    return r == JNI_TRUE;
}

std::u16string u16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// --- output capture -------------------------------------------------------------

void JvmTest::startCapture() {
    // Text still buffered from before the switch would otherwise be written into the capture file.
    std::fflush(stdout);
    std::fflush(stderr);
    path_ = "jvm-output-" + std::to_string(getpid()) + ".log";
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0) << "cannot write " << path_;
    // The originals are kept so stopCapture can put them back. Redirecting descriptors rather than
    // streams also catches what the VM writes itself.
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    dup2(fd_, 1);
    dup2(fd_, 2);
}

std::string JvmTest::stopCapture() {
    // No capture is running, so there is nothing to restore.
    if (fd_ < 0) return {};
    // Must come before the dup2 calls, while buffered text still goes to the file.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
    std::string text;
    char buf[4096];
    // The duplicated descriptors share one file offset, which the writes left at the end, so
    // reading starts with a rewind.
    lseek(fd_, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(got));
    close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
    if (!text.empty()) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    return text;
}

std::string JvmTest::takeOutput() {
    // The restart truncates the file, so text returned here is not seen again by TearDown's search
    // for "WARNING".
    std::string text = stopCapture();
    startCapture();
    return text;
}

void JvmTest::SetUp() {
    ASSERT_NE(gVm, nullptr) << "no Java VM";
    startCapture();
}

void JvmTest::TearDown() {
    // Ends the capture first, so the failures reported below reach the real output.
    const std::string text = stopCapture();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("WARNING") != std::string::npos) ADD_FAILURE() << "JVM: " << line;
    EXPECT_FALSE(gEnv->ExceptionCheck()) << "a Java exception stayed pending";
    // Cleared after being reported, so one test's exception does not carry over into the next.
    if (gEnv->ExceptionCheck()) gEnv->ExceptionClear();
}

}  // namespace jvmtest
