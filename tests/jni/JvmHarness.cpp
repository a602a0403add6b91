/*
 * Starts the Java VM once, before the tests, and lets them call the library's native functions
 * through static Java methods. A call goes from callNative into the VM, on to the trampoline
 * registered for that method, and from there to the exported function whose address dlsym gave.
 * The environment's SetUp fills the globals that the accessors and helpers read, so they are of
 * use only after it has run. What the VM prints gathers in one buffer, which JvmTest empties
 * before a test and checks after it, together with the reference counts.
 */
#include "JvmHarness.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include "JniLayer.h"
#include "LocalRefs.h"
#include "eng/Log.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace jvmtest {
namespace {

constexpr const char* kNativeClass = "com/quillmoth/lunetta/engine/LunettaNative";

// The counting VM from localrefs, not the one JNI_CreateJavaVM returned. A JNIEnv belongs to one
// thread, so gEnv may be used only on the thread that created the VM.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
jclass gNativeClass = nullptr;  // global references
jclass gHostCalls = nullptr;
std::unique_ptr<eng::HeadlessGL> gGl;
std::string gGlWhy;

// Java calls the entry's functions through these, so what a native method
// leaves when it returns (the VM frees it) is forgotten by the counting.
void* gEntries[10];

template <std::size_t I, typename R, typename... A>
R JNICALL tracked(JNIEnv* e, jclass c, A... a) {
    localrefs::NativeFrame frame(e);
    // gEntries holds plain void pointers, so R and A must agree with the Java signature in the
    // same row; the compiler cannot check it.
    return reinterpret_cast<R(JNICALL*)(JNIEnv*, jclass, A...)>(gEntries[I])(e, c, a...);
}

using Ints = jintArray;
using Floats = jfloatArray;

struct NativeMethod {
    const char* name;
    const char* signature;
    void* trampoline;
};
// clang-format off
const NativeMethod kNatives[] = {
    {"nativeInit", "(II)V", reinterpret_cast<void*>(&tracked<0, void, jint, jint>)},
    {"nativeSurfaceChanged", "(II)V", reinterpret_cast<void*>(&tracked<1, void, jint, jint>)},
    {"nativeTouchesBegin", "([I[F[F)V", reinterpret_cast<void*>(&tracked<2, void, Ints, Floats, Floats>)},
    {"nativeTouchesMove", "([I[F[F)V", reinterpret_cast<void*>(&tracked<3, void, Ints, Floats, Floats>)},
    {"nativeTouchesEnd", "([I[F[F)V", reinterpret_cast<void*>(&tracked<4, void, Ints, Floats, Floats>)},
    {"nativeTouchesCancel", "([I[F[F)V", reinterpret_cast<void*>(&tracked<5, void, Ints, Floats, Floats>)},
    {"nativeBackKey", "()V", reinterpret_cast<void*>(&tracked<6, void>)},
    {"nativeOnPause", "()V", reinterpret_cast<void*>(&tracked<7, void>)},
    {"nativeOnResume", "()V", reinterpret_cast<void*>(&tracked<8, void>)},
    {"nativeRender", "()Z", reinterpret_cast<void*>(&tracked<9, jboolean>)},
};
// clang-format on
static_assert(std::size(kNatives) == std::size(gEntries));

// Everything the VM prints goes through here (its tty, checked JNI's reports,
// unified logging); Java's System.out and System.err do not.
std::mutex gVmOutputMutex;
std::string gVmOutput;

// Formats into the small buffer first, from a copy of args because formatting uses the list up,
// and again at full size if that was too short. A text of 1023 characters still fits with its
// terminator; for one of 1024, text grows to 1025 and pop_back drops the terminator.
jint JNICALL vmPrint(FILE* stream, const char* format, va_list args) {
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return n;
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.pop_back();
    }
    std::fputs(text.c_str(), stream);
    std::lock_guard lock(gVmOutputMutex);
    gVmOutput += text;
    return n;
}

std::string takeVmText() {
    std::lock_guard lock(gVmOutputMutex);
    return std::exchange(gVmOutput, {});
}

// The name the Java VM binds a native method to ("Java_a_b_C_m"); none of
// our names need escaping.
std::string exportedName(const char* cls, const char* method) {
    std::string s = std::string("Java_") + cls + "_" + method;
    for (char& c : s)
        if (c == '/') c = '_';
    return s;
}

// Trades the local reference from FindClass for a global one, which stays valid from test to test.
// When the class is missing, ExceptionDescribe prints the Java exception and also clears it, and
// the caller gets null.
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
        std::string classPath = std::string("-Djava.class.path=") + LUNETTA_JNI_TEST_CLASSPATH;
        JavaVMOption options[] = {
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {classPath.data(), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmPrint)}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* realVm = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&realVm, reinterpret_cast<void**>(&gEnv), &args), JNI_OK);
        // Comes before the first FindClass, so that the references made from here on are counted.
        localrefs::track(gEnv);
        // The library gets a VM whose threads' references are counted too.
        gVm = localrefs::trackingVm(realVm);
        ASSERT_EQ(JNI_OnLoad(gVm, nullptr), JNI_VERSION_1_4);

        gNativeClass = globalClass(kNativeClass);
        gHostCalls = globalClass("com/quillmoth/lunetta/test/HostCalls");
        ASSERT_TRUE(gNativeClass && gHostCalls);
        std::vector<JNINativeMethod> table;
        for (std::size_t i = 0; i < std::size(kNatives); ++i) {
            const NativeMethod& m = kNatives[i];
            // Finds the function only if it is exported as a dynamic symbol, so a native method
            // that is missing or misnamed fails here with its name.
            gEntries[i] = dlsym(RTLD_DEFAULT, exportedName(kNativeClass, m.name).c_str());
            ASSERT_NE(gEntries[i], nullptr) << "no exported entry for " << m.name;
            table.push_back(
                {const_cast<char*>(m.name), const_cast<char*>(m.signature), m.trampoline});
        }
        // Binds the Java methods to the trampolines explicitly; if the VM looked up the exported
        // names itself, its calls would go past the counting.
        ASSERT_EQ(
            gEnv->RegisterNatives(gNativeClass, table.data(), static_cast<jint>(table.size())),
            JNI_OK);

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

// Registered while static objects are initialised, so it is in place before the tests run.
// GoogleTest owns the object and deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// A null string becomes a visible marker, so that it differs from an empty one. The length is
// passed on because GetStringChars does not promise a terminator.
std::u16string javaText(JNIEnv* e, jstring s) {
    if (!s) return u"<null>";
    const jsize n = e->GetStringLength(s);
    const jchar* chars = e->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(n));
    e->ReleaseStringChars(s, chars);
    return out;
}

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

// The Java side returns one flat array of pairs, who and then argument: four strings make two
// entries. Deleting the references in each turn keeps the frame small however many calls there
// were, and leaves the count that TearDown compares unchanged.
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

// The compiler does not check the variable arguments against signature, so integers must be passed
// as jint, and the method must return void. An unknown method ends the call early and leaves
// Java's NoSuchMethodError pending, which TearDown reports and clears.
void callNative(const char* name, const char* signature, ...) {
    const jmethodID id = gEnv->GetStaticMethodID(gNativeClass, name, signature);
    ASSERT_NE(id, nullptr) << name;
    va_list ap;
    va_start(ap, signature);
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

// --- what each test leaves ------------------------------------------------------

std::string JvmTest::takeVmOutput() {
    return takeVmText();
}

void JvmTest::SetUp() {
    ASSERT_NE(gVm, nullptr) << "no Java VM";
    takeVmText();
    localrefs::takeFaults();
    // A baseline rather than zero, since the thread may already hold references when the test
    // begins.
    refsAtStart_ = localrefs::held();
}

void JvmTest::TearDown() {
    // Printed whole above as it came; a test that floods it gets the start here.
    if (const std::string text = takeVmText(); !text.empty())
        ADD_FAILURE() << "the Java VM printed during the test:\n"
                      << text.substr(0, 2000) << (text.size() > 2000 ? "[...]" : "");
    for (const std::string& fault : localrefs::takeFaults())
        ADD_FAILURE() << fault;
    EXPECT_EQ(localrefs::held(), refsAtStart_) << "local references the test's thread kept";
    EXPECT_FALSE(gEnv->ExceptionCheck()) << "a Java exception stayed pending";
    // Otherwise the exception would still be pending at the next test's first JNI call.
    if (gEnv->ExceptionCheck()) gEnv->ExceptionClear();
}

}  // namespace jvmtest
