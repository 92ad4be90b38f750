#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "Classes/common/AdBanner.h"
#include "Classes/common/HostBridge.h"
#include "engine/platform/host/jni/JniHost.h"
#include "tests/jni/JvmEnvironment.h"

using engine::Host;
using engine::JniHost;

namespace {

// JNI class lookup takes names with slashes, not dots.
constexpr const char* kStandIn = "org/lianzi/test/StandInActivity";
constexpr const char* kPartial = "org/lianzi/test/PartialActivity";

// Every test runs on a host over a stand-in class and fails when -Xcheck:jni warned.
class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so the tests use the VM and standIn
        // without checking them again.
        ASSERT_NE(testVm(), nullptr);
        // Cleared before the class lookup, so that a warning raised by the lookup itself also
        // counts against this test.
        clearJvmOutput();
        standIn = findTestClass(kStandIn);
        ASSERT_NE(standIn, nullptr);
        // The result is dropped on purpose: taking the calls empties the log, and later
        // comparisons expect the log to hold this test's calls and no others.
        takeCalls();
    }
    void TearDown() override {
        // The installed host goes first, so a warning printed during its teardown is still caught
        // by the check below.
        Host::setInstance(nullptr);
        testEnv()->DeleteGlobalRef(standIn);
        EXPECT_EQ(jvmOutput().find("WARNING in native method"), std::string::npos) << jvmOutput();
    }

    std::string takeCalls() { return callStaticString(standIn, "takeCalls", "()Ljava/lang/String;"); }
    // The value goes through JniHost::newString because NewStringUTF expects modified UTF-8: it
    // would stop at a NUL and does not take four-byte emoji. The method name is plain ASCII, so
    // NewStringUTF is enough for it.
    void setJavaString(const char* method, const std::string& value) {
        JNIEnv* env = testEnv();
        jstring jm = env->NewStringUTF(method);
        jstring jv = JniHost::newString(env, value);
        callStaticVoid(standIn, "setString", "(Ljava/lang/String;Ljava/lang/String;)V", jm, jv);
        // This thread does not return to Java after the call, so nothing would free these local
        // references on its own; they would pile up with each call.
        env->DeleteLocalRef(jm);
        env->DeleteLocalRef(jv);
    }
    std::string lastStringCodePoints() {
        return callStaticString(standIn, "lastStringCodePoints", "()Ljava/lang/String;");
    }

    jclass standIn = nullptr;
};

TEST_F(JniHostTest, FindsEveryHostMethodAndCallback) {
    JniHost host(testVm(), kStandIn);
    ASSERT_TRUE(host.isClassFound());
    // The strings must match the Java method names letter for letter, since JNI looks methods up
    // by name and signature.
    for (const char* method : {"getAppVersion", "getSDCardPath", "isSDCardExist", "getDownloadPath",
                               "getPackege", "getCachePath", "openurl", "adBanner_setAppIdOrKey",
                               "adBanner_show", "adIndsert_setAppIdOrKey", "adIndsert_show"}) {
        EXPECT_TRUE(host.hasMethod(method)) << method;
    }
    for (const char* callback : {"nativeAdBannerDidReceiveAd", "nativeAdBannerDidCloseAd",
                                 "nativeAdInsertWillShow", "nativeAdInsertDidClose"}) {
        EXPECT_TRUE(host.hasNativeCallback(callback)) << callback;
    }
}

TEST_F(JniHostTest, EachMethodReachesJavaWithItsArguments) {
    JniHost host(testVm(), kStandIn);
    setJavaString("getAppVersion", "2.4");
    setJavaString("getSDCardPath", "/sdcard/Android/data");
    setJavaString("getDownloadPath", "/data/user/0");
    setJavaString("getPackege", "org.lianzi.app");
    setJavaString("getCachePath", "/data/cache");
    callStaticVoid(standIn, "setSDCardExist", "(Z)V", JNI_TRUE);

    EXPECT_EQ(host.getAppVersion(), "2.4");
    EXPECT_EQ(host.getSDCardPath(), "/sdcard/Android/data");
    EXPECT_EQ(host.isSDCardExist(), true);
    EXPECT_EQ(host.getDownloadPath(), "/data/user/0");
    EXPECT_EQ(host.getPackege(), "org.lianzi.app");
    EXPECT_EQ(host.getCachePath(), "/data/cache");
    EXPECT_TRUE(host.openurl("https://example.org/app?id=7&x=1"));
    EXPECT_TRUE(host.adBanner_setAppIdOrKey("0123456789abcdef0123456789abcdef", " "));
    EXPECT_TRUE(host.adBanner_show(true, 0));
    EXPECT_TRUE(host.adBanner_show(false, 0));
    EXPECT_TRUE(host.adIndsert_setAppIdOrKey("fedcba9876543210fedcba9876543210", " "));
    EXPECT_TRUE(host.adIndsert_show());

    // The log separates arguments with a bare comma, as in adBanner_show(true,0), so the space
    // after the key's comma is the " " argument itself arriving intact.
    EXPECT_EQ(takeCalls(),
              "getAppVersion()\n"
              "getSDCardPath()\n"
              "isSDCardExist()\n"
              "getDownloadPath()\n"
              "getPackege()\n"
              "getCachePath()\n"
              "openurl(https://example.org/app?id=7&x=1)\n"
              "adBanner_setAppIdOrKey(0123456789abcdef0123456789abcdef, )\n"
              "adBanner_show(true,0)\n"
              "adBanner_show(false,0)\n"
              "adIndsert_setAppIdOrKey(fedcba9876543210fedcba9876543210, )\n"
              "adIndsert_show()");
}

TEST_F(JniHostTest, AppWrappersUseTheJniHost) {
    Host::setInstance(std::make_unique<JniHost>(testVm(), kStandIn));
    setJavaString("getSDCardPath", "/sdcard/Android/data");
    setJavaString("getDownloadPath", "/data/user/0");
    setJavaString("getPackege", "org.lianzi.app");

    // Both paths are already set, so the card flag alone decides: false gives the download path,
    // true the card path.
    callStaticVoid(standIn, "setSDCardExist", "(Z)V", JNI_FALSE);
    EXPECT_EQ(getDownloadPath_Root(), "/data/user/0");
    callStaticVoid(standIn, "setSDCardExist", "(Z)V", JNI_TRUE);
    EXPECT_EQ(getDownloadPath_Root(), "/sdcard/Android/data");
    // openUrl asks the parental gate before it calls the host (tested on a screen, with the
    // recording host); here the call it then makes, with the "" it sends for nullptr.
    Host::getInstance()->openurl("");
    EXPECT_EQ(callStaticInt(standIn, "lastStringLength", "()I"), 0);
}

// Text crosses as UTF-16, so characters outside the BMP (emoji) and NUL survive both ways.
struct RoundTrip {
    const char* name;
    std::string utf8;
    const char* codePoints;
    // Java's String.length() counts UTF-16 units, so a character outside the BMP counts twice: 写😀字
    // has 3 code points but 1 + 2 + 1 = 4 units.
    int utf16Units;
};

TEST_F(JniHostTest, ChineseTextAndEmojiRoundTrip) {
    JniHost host(testVm(), kStandIn);
    // The NUL case passes its length of 3 explicitly, because a string built from the bare literal
    // would end after "a".
    const RoundTrip cases[] = {
        {"ascii", "https://a.b/c",
         "U+0068 U+0074 U+0074 U+0070 U+0073 U+003A U+002F U+002F U+0061 U+002E U+0062 U+002F U+0063", 13},
        {"chinese", "学汉字", "U+5B66 U+6C49 U+5B57", 3},
        {"emoji", "写😀字", "U+5199 U+1F600 U+5B57", 4},
        {"two emoji", "👍🏽", "U+1F44D U+1F3FD", 4},
        {"nul inside", std::string("a\0b", 3), "U+0061 U+0000 U+0062", 3},
        {"empty", "", "", 0},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // C++ to Java: the Java side sees exactly these code points.
        host.openurl(c.utf8);
        EXPECT_EQ(lastStringCodePoints(), c.codePoints);
        EXPECT_EQ(callStaticInt(standIn, "lastStringLength", "()I"), c.utf16Units);
        // And back: Java hands the same string to a getter.
        setJavaString("getAppVersion", c.utf8);
        EXPECT_EQ(host.getAppVersion(), c.utf8);
    }
}

// Each undecodable byte becomes its own U+FFFD, not one per broken sequence: E5 AD gives two and
// F0 9F 98 gives three. Decoding then resumes, so the x after ED A0 80 survives.
TEST_F(JniHostTest, BrokenUtf8BecomesReplacementCharacters) {
    JniHost host(testVm(), kStandIn);
    host.openurl(std::string("a\xE5\xAD", 3));  // a truncated 学
    EXPECT_EQ(lastStringCodePoints(), "U+0061 U+FFFD U+FFFD");
    host.openurl("\xF0\x9F\x98");  // a truncated emoji at the very end
    EXPECT_EQ(lastStringCodePoints(), "U+FFFD U+FFFD U+FFFD");
    host.openurl("\xED\xA0\x80x");  // an encoded surrogate is not UTF-8
    EXPECT_EQ(lastStringCodePoints(), "U+FFFD U+FFFD U+FFFD U+0078");
}

TEST_F(JniHostTest, MissingMethodsAreSkippedAndWrappersFallBack) {
    clearJvmOutput();
    // Held by unique_ptr so that the same host can be probed directly first and then handed over
    // to serve the wrappers.
    auto owned = std::make_unique<JniHost>(testVm(), kPartial);
    JniHost& host = *owned;
    ASSERT_TRUE(host.isClassFound());
    EXPECT_TRUE(host.hasMethod("getAppVersion"));
    EXPECT_TRUE(host.hasMethod("openurl"));
    EXPECT_FALSE(host.hasMethod("isSDCardExist"));  // declared with another signature
    EXPECT_FALSE(host.hasMethod("getPackege"));
    EXPECT_FALSE(host.hasMethod("adBanner_show"));
    EXPECT_TRUE(host.hasNativeCallback("nativeAdBannerDidCloseAd"));
    EXPECT_FALSE(host.hasNativeCallback("nativeAdBannerDidReceiveAd"));

    EXPECT_FALSE(host.adBanner_show(true, 0));
    EXPECT_FALSE(host.adIndsert_show());
    EXPECT_EQ(host.getPackege(), std::nullopt);
    EXPECT_EQ(host.getCachePath(), std::nullopt);  // it threw; the exception is cleared

    Host::setInstance(std::move(owned));
    // The 3.1 comes from Java, as the wrapper's own fallback is 2.0; methods absent from the class
    // do not disable those present.
    EXPECT_EQ(getAppVersion(), "3.1");
    EXPECT_EQ(getPackege(), "");
    EXPECT_FALSE(isSDCardExist());
    EXPECT_EQ(getCachePath(), "");
    Host::getInstance()->openurl("https://example.org/");
    jclass partial = findTestClass(kPartial);
    jfieldID count = testEnv()->GetStaticFieldID(partial, "openCount", "I");
    ASSERT_NE(count, nullptr);
    // Compared with 1 outright, so openCount must still be 0 when this test starts: no other test
    // may open a URL through this class.
    EXPECT_EQ(testEnv()->GetStaticIntField(partial, count), 1);
    testEnv()->DeleteGlobalRef(partial);
    EXPECT_FALSE(testEnv()->ExceptionCheck());
}

TEST_F(JniHostTest, MissingClassFallsBackEverywhere) {
    Host::setInstance(std::make_unique<JniHost>(testVm(), "org/lianzi/test/NoSuchActivity"));
    // A failed class lookup leaves a Java exception pending, and most JNI calls are illegal until
    // it is cleared, so the constructor has to clear it.
    EXPECT_FALSE(testEnv()->ExceptionCheck());
    EXPECT_EQ(getAppVersion(), "2.0");
    EXPECT_EQ(getSDCardPath(), "");
    EXPECT_FALSE(isSDCardExist());
    EXPECT_FALSE(Host::getInstance()->openurl("https://example.org/"));
}

class RecordingBannerDelegate : public AdBannerDelegate {
public:
    void adBannerDidReceiveAd(int width, int height) override { received.push_back({width, height}); }
    // The flag is stored as 1 or 0 so that both event lists share one pair type.
    void adBannerDidShow(bool visible, int value) override { shown.push_back({visible ? 1 : 0, value}); }
    void adBannerDidCloseAd() override { ++closed; }
    std::vector<std::pair<int, int>> received, shown;
    int closed = 0;
};

TEST_F(JniHostTest, CallbacksFromJavaReachTheBannerDelegate) {
    Host::setInstance(std::make_unique<JniHost>(testVm(), kStandIn));
    RecordingBannerDelegate delegate;
    AdBanner* banner = AdBanner::sharedAdBanner();
    banner->setDelegate(&delegate);

    banner->addAd("0123456789abcdef0123456789abcdef", " ");
    banner->show(true, 0);
    callStaticVoid(standIn, "fireBannerReceived", "(II)V", 640, 100);
    callStaticVoid(standIn, "fireBannerClosed", "()V");
    callStaticVoid(standIn, "fireInsertWillShow", "()V");  // accepted and ignored
    callStaticVoid(standIn, "fireInsertClosed", "()V");

    EXPECT_EQ(delegate.received, (std::vector<std::pair<int, int>>{{640, 100}}));
    // None of the callbacks fired from Java reports showing, so this entry stems from the
    // show(true, 0) call.
    EXPECT_EQ(delegate.shown, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(delegate.closed, 1);
    EXPECT_EQ(takeCalls(),
              "adBanner_setAppIdOrKey(0123456789abcdef0123456789abcdef, )\n"
              "adBanner_show(true,0)");
    // The shared banner outlives this test while the delegate is on the stack, so the pointer must
    // be cleared before returning.
    banner->setDelegate(nullptr);
}

TEST_F(JniHostTest, WorksFromAnotherThreadAndDetachesIt) {
    JniHost host(testVm(), kStandIn);
    setJavaString("getPackege", "org.lianzi.app");
    // Starts empty, so a failed call cannot pass for a result. It is read only after join(), which
    // makes the worker's write visible here.
    std::optional<std::string> seen;
    std::thread worker([&] { seen = host.getPackege(); });
    worker.join();
    EXPECT_EQ(seen, "org.lianzi.app");
    // A thread left attached would keep DestroyJavaVM waiting at the end of the run.
}

// The check above would miss a warning if the VM's output did not reach the hook.
TEST_F(JniHostTest, JniWarningsReachTheOutputHook) {
    JNIEnv* env = testEnv();
    jmethodID id = env->GetStaticMethodID(standIn, "adIndsert_show", "()V");
    ASSERT_NE(id, nullptr);
    setJvmOutputEcho(false);  // this warning is wanted: keep it out of the log that ctest scans
    env->CallStaticVoidMethod(standIn, id);
    // With -Xcheck:jni, making another JNI call after CallStaticVoidMethod without checking for an
    // exception draws a warning even if nothing was thrown.
    jintArray array = env->NewIntArray(1);  // no exception check in between, on purpose
    env->DeleteLocalRef(array);
    setJvmOutputEcho(true);
    EXPECT_NE(jvmOutput().find("WARNING in native method"), std::string::npos);
    // Without this, TearDown would find the deliberate warning and fail the test.
    clearJvmOutput();
}

}  // namespace
