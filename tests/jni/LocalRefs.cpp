/*
 * Counts the JNI local references a thread holds by giving its environment a copied function table
 * whose reference-making functions record what they return. Each thread keeps a stack of frames:
 * made adds to the top one, forget searches them all, and local frames and NativeFrame push and
 * drop whole frames. The VM from trackingVm puts the counting table into the JNI environments it
 * hands out, so threads the library attaches are counted too. Calls from the JDK's own libraries
 * go through without being recorded. Faults are kept as texts under a shared lock until
 * takeFaults.
 */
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

// The bottom frame is there from the start and is never popped, so frames.back() is valid outside
// a native method too.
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

// Takes gMutex itself, so it must not be called while that is held; code under the lock, such as
// track, has to add to gFaults directly.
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

// Records a reference in the calling thread's top frame and hands it back unchanged. Null, from a
// call that failed, is not counted. With room for 20, the 21st reference held raises the fault,
// and reported keeps the frame from raising it again.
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

// The reference may belong to an outer frame, so the search goes from the newest frame to the
// oldest. One that was never recorded, such as an argument the VM passed in, is ignored.
void forget(jobject ref) {
    if (!ref) return;
    auto& frames = thread().frames;
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
        auto it = std::find(f->refs.rbegin(), f->refs.rend(), ref);
        if (it != f->refs.rend()) {
            // A reverse iterator's base() is one past its element. In {a, b, c} with it at b,
            // it.base() is at c and std::next(it).base() is at b, the one to erase.
            f->refs.erase(std::next(it).base());
            return;
        }
    }
}

// A macro, because the address has to be taken in the very function the table entry points to; a
// helper function would get the address of its own caller.
#define CALLER __builtin_return_address(0)

// Every JNI function that makes a local reference, counted on its way back.
// The C-variadic ones cannot be forwarded by a template: they go through
// their va_list twins by hand.
template <auto Slot, class R, class... A>
R JNICALL counted(JNIEnv* e, A... a) {
    return made((gReal->*Slot)(e, a...), CALLER);
}
// The unnamed parameter only lets the compiler read R and A from the entry's type: for FindClass,
// R is jclass and A is const char*.
template <auto Slot, class R, class... A>
constexpr auto countedFor(R (JNICALL* JNINativeInterface_::*)(JNIEnv*, A...)) {
    return &counted<Slot, R, A...>;
}
template <auto Slot>
void count() {
    gCounting.*Slot = countedFor<Slot>(Slot);
}

jobject JNICALL newObject(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->NewObjectV(e, c, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL callObjectMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallObjectMethodV(e, o, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL callNonvirtualObjectMethod(JNIEnv* e, jobject o, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallNonvirtualObjectMethodV(e, o, c, m, a);
    va_end(a);
    return made(r, CALLER);
}
jobject JNICALL callStaticObjectMethod(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = gReal->CallStaticObjectMethodV(e, c, m, a);
    va_end(a);
    return made(r, CALLER);
}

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

// The real pop turns result into a new reference in the frame below, so made has to run after
// pop_back. A native frame on top, or the bottom frame alone, means there is no pushed frame to
// pop.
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
        // The capacity comes on top of what is held now: with 10 references held, asking for 20
        // gives room for at least 30. Room never shrinks.
        f.room = std::max(f.room, f.refs.size() + static_cast<std::size_t>(std::max(capacity, 0)));
    }
    return r;
}

void makeCountingTable() {
    gCounting = *gReal;
    count<&JNINativeInterface_::DefineClass>();
    count<&JNINativeInterface_::FindClass>();
    count<&JNINativeInterface_::ToReflectedMethod>();
    count<&JNINativeInterface_::GetSuperclass>();
    count<&JNINativeInterface_::ToReflectedField>();
    count<&JNINativeInterface_::ExceptionOccurred>();
    gCounting.PushLocalFrame = pushLocalFrame;
    gCounting.PopLocalFrame = popLocalFrame;
    gCounting.DeleteLocalRef = deleteLocalRef;
    count<&JNINativeInterface_::NewLocalRef>();
    gCounting.EnsureLocalCapacity = ensureLocalCapacity;
    count<&JNINativeInterface_::AllocObject>();
    gCounting.NewObject = newObject;
    count<&JNINativeInterface_::NewObjectV>();
    count<&JNINativeInterface_::NewObjectA>();
    count<&JNINativeInterface_::GetObjectClass>();
    gCounting.CallObjectMethod = callObjectMethod;
    count<&JNINativeInterface_::CallObjectMethodV>();
    count<&JNINativeInterface_::CallObjectMethodA>();
    gCounting.CallNonvirtualObjectMethod = callNonvirtualObjectMethod;
    count<&JNINativeInterface_::CallNonvirtualObjectMethodV>();
    count<&JNINativeInterface_::CallNonvirtualObjectMethodA>();
    count<&JNINativeInterface_::GetObjectField>();
    gCounting.CallStaticObjectMethod = callStaticObjectMethod;
    count<&JNINativeInterface_::CallStaticObjectMethodV>();
    count<&JNINativeInterface_::CallStaticObjectMethodA>();
    count<&JNINativeInterface_::GetStaticObjectField>();
    count<&JNINativeInterface_::NewString>();
    count<&JNINativeInterface_::NewStringUTF>();
    count<&JNINativeInterface_::NewObjectArray>();
    count<&JNINativeInterface_::GetObjectArrayElement>();
    count<&JNINativeInterface_::NewBooleanArray>();
    count<&JNINativeInterface_::NewByteArray>();
    count<&JNINativeInterface_::NewCharArray>();
    count<&JNINativeInterface_::NewShortArray>();
    count<&JNINativeInterface_::NewIntArray>();
    count<&JNINativeInterface_::NewLongArray>();
    count<&JNINativeInterface_::NewFloatArray>();
    count<&JNINativeInterface_::NewDoubleArray>();
    count<&JNINativeInterface_::NewDirectByteBuffer>();
    count<&JNINativeInterface_::GetModule>();

    // The VM's own library sits in lib/server/ (or lib/client/); its siblings
    // in lib/ are the JDK's natives.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(gReal->FindClass), &info) && info.dli_fname) {
        // /jdk/lib/server/libjvm.so becomes /jdk/lib/server and then /jdk/lib/, whose final slash
        // keeps a path such as /jdk/library out of the prefix match.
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

// The stack goes only after a successful detach, since after a failed one the thread still has its
// references. If the thread attaches again, it starts with a new stack.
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

// May be called again for the same environment, and then returns at once. The first table seen
// becomes gReal; an environment with another one is left as it is, since the counting functions
// would forward its calls to the wrong table.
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

// Returns a static object, which the caller must not free. The wrappers pass on gRealVm instead of
// the JavaVM they were called with, because the real VM's functions expect their own.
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
    // A thread started by Java has not come through the tracking VM, so its environment may still
    // have the real table.
    track(env);
    auto& frames = thread().frames;
    depth_ = frames.size();
    Frame f;
    f.native = true;
    frames.push_back(std::move(f));
}

NativeFrame::~NativeFrame() {
    // Also drops frames the method pushed and did not pop: with depth_ 1, the native frame and two
    // pushed ones make 4, and 1 remains.
    thread().frames.resize(depth_);
}

}  // namespace jvmtest::localrefs
