#pragma once
// The engine's JNI layer: the Java VM handed over at library load, and the
// calling thread's JNIEnv.
//
// A thread that is not attached yet is attached on first use (named
// "lunetta-native") and detached again when it ends; threads the Java side
// attached itself are left alone.
//
//   JNI_OnLoad:  lunetta::jni::setJavaVM(vm);
//   anywhere:    if (JNIEnv* env = lunetta::jni::env()) { ... }
//
// Only for the host's own sources: game code never sees a JNI type.
#include <jni.h>

namespace lunetta::jni {

void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The calling thread's environment, attaching the thread when needed. Null
// without a VM or when the thread cannot be attached.
JNIEnv* env();

// Clears a pending Java exception; true if there was one. A pending exception
// makes every later JNI call undefined (Android aborts), so each call that
// may throw is followed by this.
bool clearException(JNIEnv* env);

}  // namespace lunetta::jni
