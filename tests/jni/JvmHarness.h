#pragma once
// One Java VM for the whole test process (a VM cannot be created twice in a
// process), made with -Xcheck:jni and the stand-in host classes on its class
// path, handed to the library through JNI_OnLoad. The native methods of
// LunettaNative are registered from the entry's exported symbols, so calls
// go through Java exactly as the Android host makes them. A headless GL
// context stands for the host's surface and is current on the main thread.
//
// Desktop HotSpot only reports where Android's checked JNI aborts, so every
// JvmTest fails on anything the VM itself printed during its body (checked
// JNI's reports and the VM's warnings reach the harness through the VM's
// vfprintf hook, and still go to the terminal), on a JNI frame that held more
// local references than it had room for, and on local references the test's
// thread kept (LocalRefs.h counts them; the VM's own reports of them are gone
// from later Java 17 releases).
#include <gtest/gtest.h>
#include <jni.h>

#include <cstddef>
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
    // What the VM printed since the test began or the last take.
    std::string takeVmOutput();

private:
    std::size_t refsAtStart_ = 0;
};

}  // namespace jvmtest
