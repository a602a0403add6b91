/*
 * Sends calls that name a class, a method and one string argument from the game to whatever hosts
 * it. callStatic first reports the call as an event if there are observers, then invokes the
 * static Java method when a VM is set, or else hands the call to the replaceable sink. The named
 * wrappers just choose class and method, and hostCallOf splits such an event back into its parts.
 * The sink is shared state behind a mutex; the JNI path stores nothing between calls.
 */
#include "lunetta/HostBridge.h"

#include <mutex>
#include <string>

#include "eng/Events.h"

#if LUNETTA_HAVE_JNI
#include <climits>

#include "JniLayer.h"
#include "Utf16.h"
#endif

namespace lunetta::host {
namespace {

// Held while gSink is copied or replaced, not while the sink runs.
std::mutex gSinkMutex;
Sink gSink;

std::string_view orEmpty(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

#if LUNETTA_HAVE_JNI
bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// "a/b/C": what FindClass takes. Android's checked JNI aborts on anything
// else ("a.b.C", "La/b/C;"), so such names never reach it.
bool isSlashClassPath(std::string_view s) {
    if (s.empty() || s.front() == '/' || s.back() == '/') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/') {
            // Reading one past i stays inside the string, because the last character is known not
            // to be '/'.
            if (s[i + 1] == '/') return false;
        } else if (!isIdentifierChar(s[i])) {
            return false;
        }
    }
    return true;
}

bool isMethodName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isIdentifierChar(c)) return false;
    return true;
}

// Every call that may throw is followed by a check: a pending exception
// would make the next JNI call undefined.
void callJava(JNIEnv* env, std::string_view classPath, std::string_view method,
              std::string_view argument) {
    if (!isSlashClassPath(classPath) || !isMethodName(method)) return;
    const std::u16string text = utf8ToUtf16(argument);
    // NewString takes a signed 32-bit length, so a longer text would wrap in the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return;

    // A string_view need not end in a NUL, so JNI gets a temporary std::string that lives until
    // the call returns.
    jclass cls = env->FindClass(std::string(classPath).c_str());
    if (jni::clearException(env) || !cls) return;
    const jmethodID id = env->GetStaticMethodID(cls, std::string(method).c_str(),
                                                std::string(kStringMethodSignature).c_str());
    if (jni::clearException(env) || !id) {
        env->DeleteLocalRef(cls);
        return;
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring jarg = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                  static_cast<jsize>(text.size()));
    if (jni::clearException(env) || !jarg) {
        env->DeleteLocalRef(cls);
        return;
    }
    env->CallStaticVoidMethod(cls, id, jarg);
    jni::clearException(env);
    // Released by hand: a native thread attached to the VM has no return to Java that would free
    // its local references.
    env->DeleteLocalRef(jarg);
    env->DeleteLocalRef(cls);
}
#endif

}  // namespace

void callStatic(std::string_view classPath, std::string_view method, std::string_view argument) {
    if (eng::events::hasObservers()) {
        std::string subject;
        subject.reserve(classPath.size() + 1 + method.size());
        subject.append(classPath).append(".").append(method);
        eng::events::emit(eng::EventKind::HostCall, subject, argument);
    }
#if LUNETTA_HAVE_JNI
    if (jni::javaVM()) {
        // With a VM nothing goes to the sink, even when this thread cannot attach.
        if (JNIEnv* env = jni::env()) callJava(env, classPath, method, argument);
        return;
    }
#endif
    // The copy lets the sink run unlocked, so it may call setSink or callStatic itself without
    // deadlock.
    Sink sink;
    {
        std::lock_guard lock(gSinkMutex);
        sink = gSink;
    }
    if (sink) sink(classPath, method, argument);
}

void openURL(const char* url) {
    callStatic(kHostActivityClass, "openURL", orEmpty(url));
}

void showChartBoostInterstital(const char* placement) {
    callStatic(kAppActivityClass, "showChartBoostInterstital", orEmpty(placement));
}

void setAdmobBannerVisibility(const char* visible) {
    callStatic(kAppActivityClass, "setAdmobBannerVisibility", orEmpty(visible));
}

void setSink(Sink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

std::optional<HostCall> hostCallOf(const eng::Event& e) {
    if (e.kind != eng::EventKind::HostCall) return std::nullopt;
    // Splits at the last dot: "a/b/C.openURL" gives "a/b/C" and "openURL".
    const std::size_t dot = e.subject.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return HostCall{e.subject.substr(0, dot), e.subject.substr(dot + 1), e.detail};
}

}  // namespace lunetta::host
