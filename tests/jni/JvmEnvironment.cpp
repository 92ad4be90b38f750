/*
 * Registers a GoogleTest environment during static initialization, which creates the VM and fills
 * s_vm and s_env. The lookup and call helpers go through s_env, so they work only between SetUp
 * and TearDown and on the thread that created the VM, since a JNIEnv belongs to one thread. What
 * the VM prints arrives in captureOutput, possibly from another thread, so the text and the echo
 * switch share one mutex. A failed lookup or a Java exception becomes a non-fatal test failure,
 * and the test goes on.
 */
#include "tests/jni/JvmEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/platform/host/jni/JniHost.h"

// Under LeakSanitizer (scripts/test --sanitize): the VM keeps allocations for the life of the
// process; only its own are let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace {

JavaVM* s_vm = nullptr;
JNIEnv* s_env = nullptr;
std::mutex s_outputMutex;
std::string s_output;
bool s_echo = true;

jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    // Formatting uses up a va_list, and args is needed again for the echo below, so the buffer is
    // filled from a copy.
    va_copy(copy, args);
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    bool echo = true;
    {
        std::lock_guard<std::mutex> lock(s_outputMutex);
        // vsnprintf returns the full length even when it had to cut: a message of 5000 bytes gives
        // n = 5000, but only 4095 are in the buffer and kept. A negative n, a formatting error,
        // adds nothing.
        if (n > 0) s_output.append(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
        echo = s_echo;
    }
    if (!echo) return n;
    return std::vfprintf(stream, format, args);  // still shown in the test log
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static std::string classPath = std::string("-Djava.class.path=") + LIANZI_JNI_CLASSES;
        JavaVMOption options[3];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("vfprintf");
        options[2].extraInfo = reinterpret_cast<void*>(&captureOutput);
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped silently, so
        // the output hook cannot go missing unnoticed.
        args.ignoreUnrecognized = JNI_FALSE;
        const jint rc = JNI_CreateJavaVM(&s_vm, reinterpret_cast<void**>(&s_env), &args);
        ASSERT_EQ(rc, JNI_OK) << "JNI_CreateJavaVM failed";
    }
    void TearDown() override {
        // DestroyJavaVM waits for the other non-daemon Java threads to end, so one left running by
        // a test holds up the exit.
        if (s_vm) s_vm->DestroyJavaVM();
        s_vm = nullptr;
        s_env = nullptr;
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

jmethodID staticMethod(jclass cls, const char* name, const char* signature) {
    jmethodID id = s_env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        // The failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        s_env->ExceptionClear();
        ADD_FAILURE() << "no static method " << name << signature;
    }
    return id;
}

void failOnException(const char* name) {
    if (s_env->ExceptionCheck()) {
        s_env->ExceptionDescribe();
        s_env->ExceptionClear();
        ADD_FAILURE() << name << " threw";
    }
}

}  // namespace

JavaVM* testVm() {
    return s_vm;
}
JNIEnv* testEnv() {
    return s_env;
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    return s_output;
}

void clearJvmOutput() {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    s_output.clear();
}

void setJvmOutputEcho(bool echo) {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    s_echo = echo;
}

jclass findTestClass(const char* name) {
    jclass local = s_env->FindClass(name);
    if (!local) {
        s_env->ExceptionClear();
        ADD_FAILURE() << "class " << name << " not found on " << LIANZI_JNI_CLASSES;
        return nullptr;
    }
    // The global reference outlives the local one and is the caller's to delete.
    auto global = static_cast<jclass>(s_env->NewGlobalRef(local));
    s_env->DeleteLocalRef(local);
    return global;
}

void callStaticVoid(jclass cls, const char* name, const char* signature, ...) {
    jmethodID id = staticMethod(cls, name, signature);
    if (!id) return;
    va_list args;
    va_start(args, signature);
    s_env->CallStaticVoidMethodV(cls, id, args);
    va_end(args);
    failOnException(name);
}

std::string callStaticString(jclass cls, const char* name, const char* signature, ...) {
    jmethodID id = staticMethod(cls, name, signature);
    if (!id) return "";
    va_list args;
    va_start(args, signature);
    auto result = static_cast<jstring>(s_env->CallStaticObjectMethodV(cls, id, args));
    va_end(args);
    failOnException(name);
    std::string text = engine::JniHost::toUtf8(s_env, result);
    // This thread does not return to Java code, which would free local references, so each result
    // is released here.
    if (result) s_env->DeleteLocalRef(result);
    return text;
}

int callStaticInt(jclass cls, const char* name, const char* signature) {
    jmethodID id = staticMethod(cls, name, signature);
    // A missing method gives 0 as well, so only the recorded failure tells it from a real 0.
    if (!id) return 0;
    const jint value = s_env->CallStaticIntMethod(cls, id);
    failOnException(name);
    return value;
}
