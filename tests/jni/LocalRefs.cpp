#include "LocalRefs.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace jvmtest::localrefs {
namespace {

struct Frame {
    std::vector<jobject> refs;
    std::size_t room = kRoom;
    bool native = false;  // a native method's: only its return pops it
    bool reported = false;
};

struct ThreadRefs {
    std::vector<Frame> frames{Frame{}};
};

// A pointer, not an object: a thread the library attached is detached from a
// pthread key's destructor, which runs after thread_local objects are gone.
thread_local ThreadRefs* tThread = nullptr;

ThreadRefs& thread() {
    if (!tThread) tThread = new ThreadRefs;
    return *tThread;
}

std::mutex gMutex;
const JNINativeInterface_* gReal = nullptr;
JNINativeInterface_ gCounting;
std::string gJdkDir;  // ".../lib/": libjvm, libjava and the JDK's other natives
std::vector<std::string> gFaults;

JavaVM* gRealVm = nullptr;
JNIInvokeInterface_ gInvoke;
JavaVM_ gTrackingVm{&gInvoke};

void fault(std::string text) {
    std::lock_guard lock(gMutex);
    gFaults.push_back(std::move(text));
}

// The JDK's natives, and code the VM generated (no file at all).
bool fromJdk(const void* caller) {
    Dl_info info{};
    if (!dladdr(caller, &info) || !info.dli_fname) return true;
    return std::string_view(info.dli_fname).starts_with(gJdkDir);
}

std::string functionAt(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) return "an unnamed function";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
    return status == 0 ? plain.get() : info.dli_sname;
}

template <typename T>
T made(T ref, const void* caller) {
    if (!ref || fromJdk(caller)) return ref;
    Frame& f = thread().frames.back();
    f.refs.push_back(ref);
    if (f.refs.size() > f.room && !f.reported) {
        f.reported = true;
        fault("a JNI frame holds " + std::to_string(f.refs.size()) +
              " local references with room for " + std::to_string(f.room) + "; the last made in " +
              functionAt(caller));
    }
    return ref;
}

void forget(jobject ref) {
    if (!ref) return;
    auto& frames = thread().frames;
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
        auto it = std::find(f->refs.rbegin(), f->refs.rend(), ref);
        if (it != f->refs.rend()) {
            f->refs.erase(std::next(it).base());
            return;
        }
    }
}

#define CALLER __builtin_return_address(0)

// clang-format off
jclass JNICALL defineClass(JNIEnv* e, const char* name, jobject loader, const jbyte* buf, jsize n) {
    return made(gReal->DefineClass(e, name, loader, buf, n), CALLER);
}
jclass JNICALL findClass(JNIEnv* e, const char* name) { return made(gReal->FindClass(e, name), CALLER); }
jobject JNICALL toReflectedMethod(JNIEnv* e, jclass c, jmethodID m, jboolean s) {
    return made(gReal->ToReflectedMethod(e, c, m, s), CALLER);
}
jclass JNICALL getSuperclass(JNIEnv* e, jclass c) { return made(gReal->GetSuperclass(e, c), CALLER); }
jobject JNICALL toReflectedField(JNIEnv* e, jclass c, jfieldID f, jboolean s) {
    return made(gReal->ToReflectedField(e, c, f, s), CALLER);
}
jthrowable JNICALL exceptionOccurred(JNIEnv* e) { return made(gReal->ExceptionOccurred(e), CALLER); }
jobject JNICALL newLocalRef(JNIEnv* e, jobject o) { return made(gReal->NewLocalRef(e, o), CALLER); }
jobject JNICALL allocObject(JNIEnv* e, jclass c) { return made(gReal->AllocObject(e, c), CALLER); }
jobject JNICALL newObjectV(JNIEnv* e, jclass c, jmethodID m, va_list a) {
    return made(gReal->NewObjectV(e, c, m, a), CALLER);
}
jobject JNICALL newObjectA(JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
    return made(gReal->NewObjectA(e, c, m, a), CALLER);
}
jobject JNICALL newObject(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->NewObjectV(e, c, m, a);
    va_end(a);
    return made(r, CALLER);
}
jclass JNICALL getObjectClass(JNIEnv* e, jobject o) { return made(gReal->GetObjectClass(e, o), CALLER); }
jobject JNICALL callObjectMethodV(JNIEnv* e, jobject o, jmethodID m, va_list a) {
    return made(gReal->CallObjectMethodV(e, o, m, a), CALLER);
}
jobject JNICALL callObjectMethodA(JNIEnv* e, jobject o, jmethodID m, const jvalue* a) {
    return made(gReal->CallObjectMethodA(e, o, m, a), CALLER);
}
jobject JNICALL callObjectMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallObjectMethodV(e, o, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL callNonvirtualObjectMethodV(JNIEnv* e, jobject o, jclass c, jmethodID m, va_list a) {
    return made(gReal->CallNonvirtualObjectMethodV(e, o, c, m, a), CALLER);
}
jobject JNICALL callNonvirtualObjectMethodA(JNIEnv* e, jobject o, jclass c, jmethodID m, const jvalue* a) {
    return made(gReal->CallNonvirtualObjectMethodA(e, o, c, m, a), CALLER);
}
jobject JNICALL callNonvirtualObjectMethod(JNIEnv* e, jobject o, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallNonvirtualObjectMethodV(e, o, c, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL getObjectField(JNIEnv* e, jobject o, jfieldID f) { return made(gReal->GetObjectField(e, o, f), CALLER); }
jobject JNICALL callStaticObjectMethodV(JNIEnv* e, jclass c, jmethodID m, va_list a) {
    return made(gReal->CallStaticObjectMethodV(e, c, m, a), CALLER);
}
jobject JNICALL callStaticObjectMethodA(JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
    return made(gReal->CallStaticObjectMethodA(e, c, m, a), CALLER);
}
jobject JNICALL callStaticObjectMethod(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallStaticObjectMethodV(e, c, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL getStaticObjectField(JNIEnv* e, jclass c, jfieldID f) {
    return made(gReal->GetStaticObjectField(e, c, f), CALLER);
}
jstring JNICALL newString(JNIEnv* e, const jchar* s, jsize n) { return made(gReal->NewString(e, s, n), CALLER); }
jstring JNICALL newStringUTF(JNIEnv* e, const char* s) { return made(gReal->NewStringUTF(e, s), CALLER); }
jobjectArray JNICALL newObjectArray(JNIEnv* e, jsize n, jclass c, jobject init) {
    return made(gReal->NewObjectArray(e, n, c, init), CALLER);
}
jobject JNICALL getObjectArrayElement(JNIEnv* e, jobjectArray a, jsize i) {
    return made(gReal->GetObjectArrayElement(e, a, i), CALLER);
}
jbooleanArray JNICALL newBooleanArray(JNIEnv* e, jsize n) { return made(gReal->NewBooleanArray(e, n), CALLER); }
jbyteArray JNICALL newByteArray(JNIEnv* e, jsize n) { return made(gReal->NewByteArray(e, n), CALLER); }
jcharArray JNICALL newCharArray(JNIEnv* e, jsize n) { return made(gReal->NewCharArray(e, n), CALLER); }
jshortArray JNICALL newShortArray(JNIEnv* e, jsize n) { return made(gReal->NewShortArray(e, n), CALLER); }
jintArray JNICALL newIntArray(JNIEnv* e, jsize n) { return made(gReal->NewIntArray(e, n), CALLER); }
jlongArray JNICALL newLongArray(JNIEnv* e, jsize n) { return made(gReal->NewLongArray(e, n), CALLER); }
jfloatArray JNICALL newFloatArray(JNIEnv* e, jsize n) { return made(gReal->NewFloatArray(e, n), CALLER); }
jdoubleArray JNICALL newDoubleArray(JNIEnv* e, jsize n) { return made(gReal->NewDoubleArray(e, n), CALLER); }
jobject JNICALL newDirectByteBuffer(JNIEnv* e, void* p, jlong n) {
    return made(gReal->NewDirectByteBuffer(e, p, n), CALLER);
}
jobject JNICALL getModule(JNIEnv* e, jclass c) { return made(gReal->GetModule(e, c), CALLER); }
// clang-format on

void JNICALL deleteLocalRef(JNIEnv* e, jobject o) {
    gReal->DeleteLocalRef(e, o);
    forget(o);
}

jint JNICALL pushLocalFrame(JNIEnv* e, jint capacity) {
    const jint r = gReal->PushLocalFrame(e, capacity);
    if (r == 0 && !fromJdk(CALLER)) {
        Frame f;
        f.room = std::max(kRoom, static_cast<std::size_t>(std::max(capacity, 0)));
        thread().frames.push_back(std::move(f));
    }
    return r;
}

jobject JNICALL popLocalFrame(JNIEnv* e, jobject result) {
    const void* caller = CALLER;
    jobject r = gReal->PopLocalFrame(e, result);
    if (fromJdk(caller)) return r;
    auto& frames = thread().frames;
    if (frames.size() < 2 || frames.back().native) {
        fault("PopLocalFrame without a PushLocalFrame, in " + functionAt(caller));
        return r;
    }
    frames.pop_back();
    return made(r, caller);
}

jint JNICALL ensureLocalCapacity(JNIEnv* e, jint capacity) {
    const jint r = gReal->EnsureLocalCapacity(e, capacity);
    if (r == 0 && !fromJdk(CALLER)) {
        Frame& f = thread().frames.back();
        f.room = std::max(f.room, f.refs.size() + static_cast<std::size_t>(std::max(capacity, 0)));
    }
    return r;
}

void makeCountingTable() {
    gCounting = *gReal;
    gCounting.DefineClass = defineClass;
    gCounting.FindClass = findClass;
    gCounting.ToReflectedMethod = toReflectedMethod;
    gCounting.GetSuperclass = getSuperclass;
    gCounting.ToReflectedField = toReflectedField;
    gCounting.ExceptionOccurred = exceptionOccurred;
    gCounting.PushLocalFrame = pushLocalFrame;
    gCounting.PopLocalFrame = popLocalFrame;
    gCounting.DeleteLocalRef = deleteLocalRef;
    gCounting.NewLocalRef = newLocalRef;
    gCounting.EnsureLocalCapacity = ensureLocalCapacity;
    gCounting.AllocObject = allocObject;
    gCounting.NewObject = newObject;
    gCounting.NewObjectV = newObjectV;
    gCounting.NewObjectA = newObjectA;
    gCounting.GetObjectClass = getObjectClass;
    gCounting.CallObjectMethod = callObjectMethod;
    gCounting.CallObjectMethodV = callObjectMethodV;
    gCounting.CallObjectMethodA = callObjectMethodA;
    gCounting.CallNonvirtualObjectMethod = callNonvirtualObjectMethod;
    gCounting.CallNonvirtualObjectMethodV = callNonvirtualObjectMethodV;
    gCounting.CallNonvirtualObjectMethodA = callNonvirtualObjectMethodA;
    gCounting.GetObjectField = getObjectField;
    gCounting.CallStaticObjectMethod = callStaticObjectMethod;
    gCounting.CallStaticObjectMethodV = callStaticObjectMethodV;
    gCounting.CallStaticObjectMethodA = callStaticObjectMethodA;
    gCounting.GetStaticObjectField = getStaticObjectField;
    gCounting.NewString = newString;
    gCounting.NewStringUTF = newStringUTF;
    gCounting.NewObjectArray = newObjectArray;
    gCounting.GetObjectArrayElement = getObjectArrayElement;
    gCounting.NewBooleanArray = newBooleanArray;
    gCounting.NewByteArray = newByteArray;
    gCounting.NewCharArray = newCharArray;
    gCounting.NewShortArray = newShortArray;
    gCounting.NewIntArray = newIntArray;
    gCounting.NewLongArray = newLongArray;
    gCounting.NewFloatArray = newFloatArray;
    gCounting.NewDoubleArray = newDoubleArray;
    gCounting.NewDirectByteBuffer = newDirectByteBuffer;
    gCounting.GetModule = getModule;

    // The VM's own library sits in lib/server/ (or lib/client/); its siblings
    // in lib/ are the JDK's natives.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(gReal->FindClass), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        path.erase(path.rfind('/'));  // .../lib/server
        path.erase(path.rfind('/') + 1);
        gJdkDir = path;
    } else {
        gJdkDir = "/nowhere/";
    }
}

// JNI versions are 0x0001xxxx; JVMTI's and others' are not JNIEnv tables.
bool isJniVersion(jint version) {
    return (version & 0x30000000) == 0;
}

jint JNICALL getEnv(JavaVM*, void** penv, jint version) {
    const jint r = gRealVm->functions->GetEnv(gRealVm, penv, version);
    if (r == JNI_OK && isJniVersion(version)) track(static_cast<JNIEnv*>(*penv));
    return r;
}

jint JNICALL attachCurrentThread(JavaVM*, void** penv, void* args) {
    const jint r = gRealVm->functions->AttachCurrentThread(gRealVm, penv, args);
    if (r == JNI_OK) track(static_cast<JNIEnv*>(*penv));
    return r;
}

jint JNICALL attachCurrentThreadAsDaemon(JavaVM*, void** penv, void* args) {
    const jint r = gRealVm->functions->AttachCurrentThreadAsDaemon(gRealVm, penv, args);
    if (r == JNI_OK) track(static_cast<JNIEnv*>(*penv));
    return r;
}

jint JNICALL detachCurrentThread(JavaVM*) {
    const jint r = gRealVm->functions->DetachCurrentThread(gRealVm);
    if (r == JNI_OK) {  // the VM freed everything the thread held
        delete tThread;
        tThread = nullptr;
    }
    return r;
}

jint JNICALL destroyJavaVM(JavaVM*) {
    return gRealVm->functions->DestroyJavaVM(gRealVm);
}

}  // namespace

void track(JNIEnv* env) {
    std::lock_guard lock(gMutex);
    if (env->functions == &gCounting) return;
    if (!gReal) {
        gReal = env->functions;
        makeCountingTable();
    }
    if (env->functions != gReal) {
        gFaults.push_back("an environment with another JNI function table is not counted");
        return;
    }
    env->functions = &gCounting;
}

JavaVM* trackingVm(JavaVM* real) {
    gRealVm = real;
    gInvoke = *real->functions;
    gInvoke.DestroyJavaVM = destroyJavaVM;
    gInvoke.AttachCurrentThread = attachCurrentThread;
    gInvoke.DetachCurrentThread = detachCurrentThread;
    gInvoke.GetEnv = getEnv;
    gInvoke.AttachCurrentThreadAsDaemon = attachCurrentThreadAsDaemon;
    return &gTrackingVm;
}

std::size_t held() {
    std::size_t n = 0;
    for (const Frame& f : thread().frames)
        n += f.refs.size();
    return n;
}

std::vector<std::string> takeFaults() {
    std::lock_guard lock(gMutex);
    return std::exchange(gFaults, {});
}

NativeFrame::NativeFrame(JNIEnv* env) {
    track(env);
    auto& frames = thread().frames;
    depth_ = frames.size();
    Frame f;
    f.native = true;
    frames.push_back(std::move(f));
}

NativeFrame::~NativeFrame() {
    thread().frames.resize(depth_);
}

}  // namespace jvmtest::localrefs
