#pragma once
// One JVM for the whole test process, created by a GoogleTest environment before the first test
// and destroyed after the last. It runs with -Xcheck:jni; everything the VM prints goes through a
// hook that keeps it, so a test can fail on "WARNING in native method".

#include <jni.h>

#include <string>

JavaVM* testVm();
JNIEnv* testEnv();  // the main thread's environment

// What the VM printed since the last clear.
std::string jvmOutput();
void clearJvmOutput();
// Whether the VM's output is also printed (on by default).
void setJvmOutputEcho(bool echo);

// Small JNI helpers for the tests (they check for exceptions, so they raise no JNI warning).
jclass findTestClass(const char* name);  // a new global reference; fails the test when missing
void callStaticVoid(jclass cls, const char* name, const char* signature, ...);
std::string callStaticString(jclass cls, const char* name, const char* signature, ...);
int callStaticInt(jclass cls, const char* name, const char* signature);
