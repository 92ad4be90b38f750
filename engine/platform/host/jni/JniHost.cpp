// Cannot create a VM of its own: it is handed the VM that runs the host activity.
#include "engine/platform/host/jni/JniHost.h"

#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

// One row of the lookup table. The constructor hands both strings to GetStaticMethodID, so a
// method is found only when name and signature both match.
struct MethodSpec {
    const char* name;
    const char* signature;
};

// The host activity's static methods, in JniHost::Method order.
constexpr MethodSpec kMethods[JniHost::kMethodCount] = {
    {"getAppVersion", "()Ljava/lang/String;"},
    {"getSDCardPath", "()Ljava/lang/String;"},
    {"isSDCardExist", "()Z"},
    {"getDownloadPath", "()Ljava/lang/String;"},
    {"getPackege", "()Ljava/lang/String;"},
    {"getCachePath", "()Ljava/lang/String;"},
    {"openurl", "(Ljava/lang/String;)V"},
    {"adBanner_setAppIdOrKey", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"adBanner_show", "(ZI)V"},
    {"adIndsert_setAppIdOrKey", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"adIndsert_show", "()V"},
};

// Native callbacks: the host calls them on the engine's thread.
void JNICALL adBannerDidReceiveAd(JNIEnv*, jclass, jint width, jint height) {
    Host::nativeAdBannerDidReceiveAd(width, height);
}
void JNICALL adBannerDidCloseAd(JNIEnv*, jclass) {
    Host::nativeAdBannerDidCloseAd();
}
void JNICALL adInsertWillShow(JNIEnv*, jclass) {
    Host::nativeAdInsertWillShow();
}
void JNICALL adInsertDidClose(JNIEnv*, jclass) {
    Host::nativeAdInsertDidClose();
}

// The index of a row is also its bit in m_nativesRegistered, so the table may not outgrow the bits
// of an unsigned.
const JNINativeMethod kNatives[] = {
    {const_cast<char*>("nativeAdBannerDidReceiveAd"), const_cast<char*>("(II)V"),
     reinterpret_cast<void*>(&adBannerDidReceiveAd)},
    {const_cast<char*>("nativeAdBannerDidCloseAd"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&adBannerDidCloseAd)},
    {const_cast<char*>("nativeAdInsertWillShow"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&adInsertWillShow)},
    {const_cast<char*>("nativeAdInsertDidClose"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&adInsertDidClose)},
};
constexpr size_t kNativeCount = sizeof kNatives / sizeof kNatives[0];

// Detaches a thread that JniHost attached, when the thread ends (an attached thread left behind
// makes DestroyJavaVM wait for ever).
struct ThreadDetacher {
    // Stays null until env() attaches this thread, so a thread the VM already knew is not detached
    // from here.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// Frees the local references made during one call, also on early returns.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : m_env(env), m_pushed(env->PushLocalFrame(capacity) == 0) {
        // A failed push leaves an OutOfMemoryError pending, and most JNI calls are not allowed
        // while one is.
        if (!m_pushed) env->ExceptionClear();
    }
    ~LocalFrame() {
        // Pops only its own push; an unmatched pop would release the references of an outer frame.
        // The nullptr carries no reference out, so results must be converted before the frame
        // ends.
        if (m_pushed) m_env->PopLocalFrame(nullptr);
    }
    bool ok() const { return m_pushed; }

private:
    JNIEnv* m_env;
    bool m_pushed;
};

// Expects a code point up to 0x10FFFF that is not a surrogate; utf16ToUtf8 sees to that. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Decodes one sequence per round. A bad sequence costs one byte and yields one U+FFFD, then
// decoding resumes at the next byte: a string ending in the cut-off pair E2 82 gives two of them.
std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes make at most one unit, four bytes make two.
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = kReplacement;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            size_t need = 0;
            char32_t min = 0;
            // Bytes 80 to C1 and F5 to FF match no branch and leave need at 0: they are
            // continuation bytes, leads of overlong forms, or leads beyond U+10FFFF.
            if (c >= 0xC2 && c <= 0xDF) {
                need = 1, cp = c & 0x1F, min = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                need = 2, cp = c & 0x0F, min = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                need = 3, cp = c & 0x07, min = 0x10000;
            }
            // The last continuation byte sits at i + need, so this keeps the loop below inside the
            // string.
            bool good = need > 0 && i + need < n;
            for (size_t k = 1; good && k <= need; ++k) {
                const auto cc = static_cast<unsigned char>(utf8[i + k]);
                good = (cc & 0xC0) == 0x80;
                cp = (cp << 6) | (cc & 0x3F);
            }
            // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. The other tests
            // reject values past Unicode's end (F4 90 80 80 is 0x110000) and encoded surrogates
            // (ED A0 80 is 0xD800).
            if (good && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                len = need + 1;
            } else {
                cp = kReplacement;
                len = 1;
            }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* units, size_t count) {
    std::string out;
    // The upper bound: a single unit needs at most three bytes, and a pair needs four for its two
    // units.
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The reverse of the split in utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i skips the low half, which would otherwise be read again
            // as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

jstring JniHost::newString(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is UTF-16");
    // The length counts UTF-16 units, not bytes or characters. On failure an exception is left
    // pending for the caller to clear.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string JniHost::toUtf8(JNIEnv* env, jstring string) {
    if (!string) return "";
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies into our own buffer, so there is nothing to release afterwards.
    if (length > 0) env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units.data(), units.size());
}

// A failure here does not throw. It leaves m_class and every entry of m_methods null, and the
// wrappers then return nullopt or false without calling Java.
JniHost::JniHost(JavaVM* vm, const std::string& hostClass) : m_vm(vm), m_className(hostClass) {
    JNIEnv* e = vm ? env() : nullptr;
    if (!e) {
        log("host: jni: no environment for this thread");
        return;
    }
    LocalFrame frame(e, 4);
    jclass local = e->FindClass(hostClass.c_str());
    if (!local) {
        e->ExceptionClear();
        log("host: jni: class %s not found; every host method falls back", hostClass.c_str());
        return;
    }
    // The local reference dies with the frame at the end of the constructor. The global one also
    // keeps the class from being unloaded, which would invalidate the method IDs.
    m_class = static_cast<jclass>(e->NewGlobalRef(local));

    for (int i = 0; i < kMethodCount; ++i) {
        // Row i fills slot i, so the enum and kMethods must change together; a shifted row would
        // call the wrong Java method with the wrong arguments.
        m_methods[i] = e->GetStaticMethodID(m_class, kMethods[i].name, kMethods[i].signature);
        if (!m_methods[i]) {
            e->ExceptionClear();  // NoSuchMethodError
            log("host: jni: %s has no static %s%s; skipped", hostClass.c_str(), kMethods[i].name,
                kMethods[i].signature);
        }
    }
    // One at a time, so that a callback the class does not declare leaves the others working.
    for (size_t i = 0; i < kNativeCount; ++i) {
        if (e->RegisterNatives(m_class, &kNatives[i], 1) == 0) {
            m_nativesRegistered |= 1u << i;
        } else {
            // The failed registration left an exception pending, which must go before the next
            // round calls JNI again.
            e->ExceptionClear();
            log("host: jni: %s declares no native %s%s", hostClass.c_str(), kNatives[i].name,
                kNatives[i].signature);
        }
    }
}

JniHost::~JniHost() {
    // Without a class nothing was registered and no reference is held.
    if (!m_class) return;
    if (JNIEnv* e = env()) {
        // Must come before the reference is dropped, since it needs the class. Afterwards Java can
        // no longer enter the callbacks through it.
        if (m_nativesRegistered) e->UnregisterNatives(m_class);
        e->DeleteGlobalRef(m_class);
    }
}

// False both for a name outside the table and for one the class lacks.
bool JniHost::hasMethod(const std::string& name) const {
    for (int i = 0; i < kMethodCount; ++i)
        if (name == kMethods[i].name) return m_methods[i] != nullptr;
    return false;
}

bool JniHost::hasNativeCallback(const std::string& name) const {
    for (size_t i = 0; i < kNativeCount; ++i)
        if (name == kNatives[i].name) return (m_nativesRegistered >> i) & 1u;
    return false;
}

// A thread that is already attached gets its environment straight from GetEnv. Only JNI_EDETACHED
// leads to attaching; any other error, such as an unsupported version, gives nullptr.
JNIEnv* JniHost::env() const {
    if (!m_vm) return nullptr;
    JNIEnv* e = nullptr;
    const jint rc = m_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_OK) return e;
    if (rc != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
    if (m_vm->AttachCurrentThread(&e, nullptr) != JNI_OK) return nullptr;
#else
    if (m_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
#endif
    // Arms the detacher of this thread, whose destructor runs when the thread ends.
    t_detacher.vm = m_vm;
    return e;
}

// Must follow each call into Java before another JNI call is made. True means that the call's
// result must not be used.
bool JniHost::takeException(JNIEnv* e, Method method) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionDescribe();  // prints the Java stack and clears the exception
    e->ExceptionClear();
    log("host: jni: %s threw; ignored", kMethods[method].name);
    return true;
}

std::optional<std::string> JniHost::callString(Method method) {
    // The method is tested first, so a missing one does not attach the thread for nothing.
    JNIEnv* e = m_methods[method] ? env() : nullptr;
    if (!e) return std::nullopt;
    LocalFrame frame(e, 4);
    if (!frame.ok()) return std::nullopt;
    auto result = static_cast<jstring>(e->CallStaticObjectMethod(m_class, m_methods[method]));
    if (takeException(e, method)) return std::nullopt;
    // The text is copied out before the frame's destructor frees the jstring. A null from Java
    // becomes an empty string, not nullopt, so the caller sees it as an answer.
    return toUtf8(e, result);
}

// The pointers choose the argument count: both for two strings, only a for one, neither for none.
// This must agree with the signature in kMethods, because the variadic JNI call does not check it.
bool JniHost::callVoidStrings(Method method, const std::string* a, const std::string* b) {
    JNIEnv* e = m_methods[method] ? env() : nullptr;
    if (!e) return false;
    LocalFrame frame(e, 4);
    if (!frame.ok()) return false;
    jstring ja = a ? newString(e, *a) : nullptr;
    jstring jb = b ? newString(e, *b) : nullptr;
    // A null jstring for a string that was asked for means it could not be created; Java is then
    // not called.
    if ((a && !ja) || (b && !jb)) {
        e->ExceptionClear();  // OutOfMemoryError
        return false;
    }
    if (b)
        e->CallStaticVoidMethod(m_class, m_methods[method], ja, jb);
    else if (a)
        e->CallStaticVoidMethod(m_class, m_methods[method], ja);
    else
        e->CallStaticVoidMethod(m_class, m_methods[method]);
    takeException(e, method);
    // True says that the method exists and was called, even if it threw.
    return true;
}

std::optional<std::string> JniHost::getAppVersion() {
    return callString(kGetAppVersion);
}
std::optional<std::string> JniHost::getSDCardPath() {
    return callString(kGetSDCardPath);
}
std::optional<std::string> JniHost::getDownloadPath() {
    return callString(kGetDownloadPath);
}
std::optional<std::string> JniHost::getPackege() {
    return callString(kGetPackege);
}
std::optional<std::string> JniHost::getCachePath() {
    return callString(kGetCachePath);
}

std::optional<bool> JniHost::isSDCardExist() {
    JNIEnv* e = m_methods[kIsSDCardExist] ? env() : nullptr;
    if (!e) return std::nullopt;
    // A boolean result creates no local reference, so no LocalFrame is needed.
    const jboolean result = e->CallStaticBooleanMethod(m_class, m_methods[kIsSDCardExist]);
    if (takeException(e, kIsSDCardExist)) return std::nullopt;
    return result == JNI_TRUE;
}

bool JniHost::openurl(const std::string& url) {
    return callVoidStrings(kOpenurl, &url, nullptr);
}

bool JniHost::adBanner_setAppIdOrKey(const std::string& key, const std::string& second) {
    // Both strings are passed even when empty, so Java receives "" and not null.
    return callVoidStrings(kAdBannerSetAppIdOrKey, &key, &second);
}

bool JniHost::adBanner_show(bool visible, int value) {
    JNIEnv* e = m_methods[kAdBannerShow] ? env() : nullptr;
    if (!e) return false;
    // Variadic arguments are not converted to the Java parameter types, so the casts must match
    // (ZI)V.
    e->CallStaticVoidMethod(m_class, m_methods[kAdBannerShow],
                            static_cast<jboolean>(visible ? JNI_TRUE : JNI_FALSE), static_cast<jint>(value));
    takeException(e, kAdBannerShow);
    return true;
}

bool JniHost::adIndsert_setAppIdOrKey(const std::string& key, const std::string& second) {
    return callVoidStrings(kAdIndsertSetAppIdOrKey, &key, &second);
}

bool JniHost::adIndsert_show() {
    return callVoidStrings(kAdIndsertShow, nullptr, nullptr);
}

}  // namespace engine
