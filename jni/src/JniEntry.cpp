// The library's entry points for the Android host: JNI_OnLoad and the
// native methods of com.quillmoth.lunetta.engine.LunettaNative (README.md).
// All of them run on the host's GL thread.
#include <jni.h>

#include <algorithm>
#include <exception>

#include "JniLayer.h"
#include "eng/Background.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Touch.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostLifecycle.h"

namespace {

// No C++ exception may unwind into the Java VM.
template <class F>
void guarded(const char* what, F&& f) {
    // Runs f and logs whatever it throws under the name in what. The exception ends here, so the
    // entry point returns to Java normally, with f's work possibly half done.
    try {
        f();
    } catch (const std::exception& e) {
        eng::logError("%s: %s", what, e.what());
    } catch (...) {
        // Catches thrown values not derived from std::exception, which carry no message to log.
        eng::logError("%s: unknown exception", what);
    }
}

// Copies one batch of touches out of three parallel Java arrays, where index i in each describes
// the same finger, and hands it to the director in a single call with one phase for the whole
// batch.
void handOverTouches(JNIEnv* env, eng::TouchPhase phase, jintArray ids, jfloatArray xs,
                     jfloatArray ys) {
    // Checked first because GetArrayLength must not be given a null array.
    if (!ids || !xs || !ys) return;
    constexpr jsize kMax = static_cast<jsize>(eng::TouchDispatcher::kMaxTouches);
    // The shortest array decides, so no index runs past an end: lengths 3, 2 and 3 give n = 2 when
    // kMax is at least 2. Touches beyond kMax are dropped, which keeps the fixed stack arrays
    // below from overflowing.
    const jsize n = std::min(
        {env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys), kMax});
    if (n <= 0) return;
    jint id[kMax];
    jfloat x[kMax], y[kMax];
    // The region calls copy into native memory, so there are no array elements to release on the
    // early returns.
    env->GetIntArrayRegion(ids, 0, n, id);
    // A pending Java exception has to be dealt with before the next JNI call. Giving up here drops
    // the whole batch, so the director never sees partly filled coordinates.
    if (lunetta::jni::clearException(env)) return;
    env->GetFloatArrayRegion(xs, 0, n, x);
    if (lunetta::jni::clearException(env)) return;
    env->GetFloatArrayRegion(ys, 0, n, y);
    if (lunetta::jni::clearException(env)) return;
    eng::TouchPoint points[kMax];
    for (jsize i = 0; i < n; ++i)
        points[i] = {id[i], x[i], y[i]};
    eng::Director::instance().handleTouches(phase, points, static_cast<std::size_t>(n));
}

}  // namespace

extern "C" {

// The VM calls this when it loads the library, before Java can use the native methods. The stored
// VM is what later lets game code call back into Java. The return value names the JNI version the
// library needs; loading fails if the VM does not support it.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    lunetta::jni::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeInit(JNIEnv*, jclass,
                                                                                  jint width,
                                                                                  jint height) {
    guarded("nativeInit", [&] {
        // The device plays in real time: the game thread never waits for a
        // picture being saved.
        eng::background::setAwaitResults(false);
        // Reached on the first launch and again for each new GL context; rendererInit tells the
        // two apart and uses the factory only the first time.
        lunetta::host::rendererInit(width, height, &lunettaCreateApplication);
    });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeSurfaceChanged(
    JNIEnv*, jclass, jint width, jint height) {
    guarded("nativeSurfaceChanged", [&] { lunetta::host::surfaceChanged(width, height); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeTouchesBegin(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesBegin",
            [&] { handOverTouches(env, eng::TouchPhase::Began, ids, xs, ys); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeTouchesMove(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesMove",
            [&] { handOverTouches(env, eng::TouchPhase::Moved, ids, xs, ys); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeTouchesEnd(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesEnd", [&] { handOverTouches(env, eng::TouchPhase::Ended, ids, xs, ys); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeTouchesCancel(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesCancel",
            [&] { handOverTouches(env, eng::TouchPhase::Cancelled, ids, xs, ys); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeBackKey(JNIEnv*,
                                                                                     jclass) {
    guarded("nativeBackKey", [] { eng::Director::instance().handleBackKey(); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeOnPause(JNIEnv*,
                                                                                     jclass) {
    // Has to arrive while the old GL context is still current, because render targets are read
    // back from it.
    guarded("nativeOnPause", [] { lunetta::host::enterBackground(); });
}

JNIEXPORT void JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeOnResume(JNIEnv*,
                                                                                      jclass) {
    guarded("nativeOnResume", [] { lunetta::host::enterForeground(); });
}

JNIEXPORT jboolean JNICALL Java_com_quillmoth_lunetta_engine_LunettaNative_nativeRender(JNIEnv*,
                                                                                        jclass) {
    // Starts as true so that an exception in timedFrame, which skips the assignment, still returns
    // JNI_TRUE: a failed frame is logged and the game goes on. Only timedFrame returning false
    // tells Java that the game has asked to end.
    bool running = true;
    guarded("nativeRender", [&] { running = lunetta::host::timedFrame(); });
    return running ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
