#include "JniLayer.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace lunetta::jni {
namespace {

std::atomic<JavaVM*> gVm{nullptr};

// Holds the VM for threads this layer attached; its destructor detaches them
// when they end (an attached thread that ends keeps its Java thread alive and
// stops the VM from shutting down).
pthread_key_t gAttachedKey;
bool gKeyReady = false;
std::once_flag gKeyOnce;

void detachAtThreadEnd(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

char gThreadName[] = "lunetta-native";

}  // namespace

void setJavaVM(JavaVM* vm) {
    gVm.store(vm);
}

JavaVM* javaVM() {
    return gVm.load();
}

JNIEnv* env() {
    JavaVM* vm = gVm.load();
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    if (got == JNI_OK) return e;
    if (got != JNI_EDETACHED) return nullptr;

    std::call_once(gKeyOnce,
                   [] { gKeyReady = pthread_key_create(&gAttachedKey, detachAtThreadEnd) == 0; });
    if (!gKeyReady) return nullptr;  // never attach what could not be detached
    JavaVMAttachArgs args{JNI_VERSION_1_4, gThreadName, nullptr};
#if defined(__ANDROID__)
    const jint attached = vm->AttachCurrentThread(&e, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&e), &args);
#endif
    if (attached != JNI_OK || !e) return nullptr;
    if (pthread_setspecific(gAttachedKey, vm) != 0) {
        vm->DetachCurrentThread();
        return nullptr;
    }
    return e;
}

bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace lunetta::jni
