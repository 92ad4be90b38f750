#pragma once
// The Android host: calls the static methods of the host activity class through JNI and receives
// its native callbacks. Every method is looked up once, at construction; a method the class lacks
// is skipped (its wrapper falls back) after one log line. Strings cross as UTF-16 (NewString,
// GetStringRegion): JNI's modified UTF-8 would break characters outside the BMP such as emoji.
//
// Threads: any thread may call; a thread that is not yet attached to the VM is attached and is
// detached again when it ends. Construct it where the class is visible to FindClass (on Android:
// the thread that loaded the library). Destroy it before the VM.

#include <jni.h>

#include <string>

#include "engine/platform/host/Host.h"

namespace engine {

class JniHost : public Host {
public:
    // `hostClass` in JNI form, e.g. "org/lianzi/app/AppActivity".
    JniHost(JavaVM* vm, const std::string& hostClass);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    const char* name() const override { return "jni"; }
    bool isClassFound() const { return m_class != nullptr; }
    // Whether the class offers the static method `name` (from the table of host methods).
    bool hasMethod(const std::string& name) const;
    // Whether the native callback `name` could be registered on the class.
    bool hasNativeCallback(const std::string& name) const;

    std::optional<std::string> getAppVersion() override;
    std::optional<std::string> getSDCardPath() override;
    std::optional<bool> isSDCardExist() override;
    std::optional<std::string> getDownloadPath() override;
    std::optional<std::string> getPackege() override;
    std::optional<std::string> getCachePath() override;
    bool openurl(const std::string& url) override;
    bool adBanner_setAppIdOrKey(const std::string& key, const std::string& second) override;
    bool adBanner_show(bool visible, int value) override;
    bool adIndsert_setAppIdOrKey(const std::string& key, const std::string& second) override;
    bool adIndsert_show() override;

    // UTF-8 <-> Java strings through UTF-16. Ill-formed input becomes U+FFFD; a null jstring is "".
    // The returned jstring is a new local reference (nullptr when out of memory).
    static jstring newString(JNIEnv* env, const std::string& utf8);
    static std::string toUtf8(JNIEnv* env, jstring string);

    // The environment of the calling thread, attaching it when needed; nullptr when that fails.
    JNIEnv* env() const;

    enum Method {
        kGetAppVersion,
        kGetSDCardPath,
        kIsSDCardExist,
        kGetDownloadPath,
        kGetPackege,
        kGetCachePath,
        kOpenurl,
        kAdBannerSetAppIdOrKey,
        kAdBannerShow,
        kAdIndsertSetAppIdOrKey,
        kAdIndsertShow,
        kMethodCount
    };

private:
    std::optional<std::string> callString(Method method);
    bool callVoidStrings(Method method, const std::string* a, const std::string* b);
    bool takeException(JNIEnv* env, Method method);

    JavaVM* m_vm = nullptr;
    std::string m_className;
    jclass m_class = nullptr;  // global reference
    jmethodID m_methods[kMethodCount] = {};
    unsigned m_nativesRegistered = 0;  // bit per native callback
};

// UTF-8 <-> UTF-16 without a JVM (used by the conversions above).
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* units, size_t count);

}  // namespace engine
