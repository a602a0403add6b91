#pragma once
// One Java VM for the whole test process (a VM cannot be created twice in a
// process), made with -Xcheck:jni and the stand-in host classes on its class
// path, handed to the library through JNI_OnLoad. The native methods of
// LunettaNative are registered from the entry's exported symbols, so calls
// go through Java exactly as the Android host makes them. A headless GL
// context stands for the host's surface and is current on the main thread.
//
// Desktop HotSpot only prints "WARNING ..." where Android's checked JNI
// aborts, so every JvmTest captures the process's standard output and error
// around its body and fails on any such line (the captured text is echoed
// afterwards, and stays in jvm-output-<pid>.log if the process dies).
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "eng/HeadlessGL.h"

namespace jvmtest {

JavaVM* vm();
// The main thread's environment.
JNIEnv* env();
// Null when the headless context could not be made (glWhy() says why).
eng::HeadlessGL* gl();
const std::string& glWhy();

// One call the stand-in host classes recorded.
struct HostCallSeen {
    std::string who;  // "Lunetta.showChartBoostInterstital"
    std::u16string argument;
    bool operator==(const HostCallSeen&) const = default;
};
std::vector<HostCallSeen> takeHostCalls();
int hostCallCount();
jclass hostCallsClass();

// LunettaNative's static methods, called through Java.
void callNative(const char* name, const char* signature, ...);
bool callNativeBoolean(const char* name);

// ASCII to UTF-16, for expectations.
std::u16string u16(std::string_view ascii);

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What the process printed since the capture began; the capture goes on.
    std::string takeOutput();

private:
    void startCapture();
    std::string stopCapture();
    std::string path_;
    int fd_ = -1, savedOut_ = -1, savedErr_ = -1;
};

}  // namespace jvmtest
