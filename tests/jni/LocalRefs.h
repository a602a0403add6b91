#pragma once
// Counts the JNI local references our code makes and frees, thread by thread,
// so a leak fails a test on every Java VM: HotSpot's checked JNI stopped
// warning about them in later Java 17 releases, and its text was never a
// contract.
//
// A tracked JNIEnv gets a copy of its function table in which every call
// that makes a local reference (FindClass, NewString, Call*ObjectMethod,
// GetObjectArrayElement, New*Array ...) records it, and DeleteLocalRef,
// PopLocalFrame and the return of a native method forget what they free.
// Calls made from inside the JDK's own libraries (class loading, its native
// methods) are not ours and are not counted; neither are references the VM
// hands in (a native method's arguments).
//
// A frame has room for 32 references, or for what PushLocalFrame or
// EnsureLocalCapacity asked; holding more is reported as a fault.
//
//   localrefs::track(env);                      // the main thread, once
//   JNI_OnLoad(localrefs::trackingVm(vm), ...)   // threads the library attaches
//   std::size_t before = localrefs::held();
//   ... 10,000 bridge calls ...
//   EXPECT_EQ(localrefs::held(), before);
#include <jni.h>

#include <cstddef>
#include <string>
#include <vector>

namespace jvmtest::localrefs {

constexpr std::size_t kRoom = 32;

// Routes env's calls through the counting table (again is harmless).
void track(JNIEnv* env);

// A JavaVM that forwards to `real` and tracks every environment it hands out
// (GetEnv, AttachCurrentThread); a thread it detaches forgets its references.
JavaVM* trackingVm(JavaVM* real);

// The references this thread made through a tracked environment and still
// holds, in all its frames.
std::size_t held();

// The frames that held more than their room since the last take, one line
// each, from every thread.
std::vector<std::string> takeFaults();

// Around a native method that Java calls: what it leaves when it returns the
// VM frees, so it is forgotten then (its room is still checked).
class NativeFrame {
public:
    explicit NativeFrame(JNIEnv* env);
    ~NativeFrame();
    NativeFrame(const NativeFrame&) = delete;
    NativeFrame& operator=(const NativeFrame&) = delete;

private:
    std::size_t depth_;
};

}  // namespace jvmtest::localrefs
