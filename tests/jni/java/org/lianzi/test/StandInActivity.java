package org.lianzi.test;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Stands in for the host activity in the JNI tests: every static method of the host with the
 * same signature, recording each call; the native callbacks declared as on the activity, and
 * methods the tests call to make the host fire them.
 */
public class StandInActivity {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> strings = new HashMap<>();
    private static boolean sdCard = false;
    private static String lastString = "";

    // What the tests set and read.
    public static void setString(String method, String value) { strings.put(method, value); }
    public static void setSDCardExist(boolean exists) { sdCard = exists; }
    /** Every call since the last take, one per line, as name(arg,arg). */
    public static String takeCalls() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }
    /** The code points of the last string argument, as "U+XXXX" words (ASCII whatever it held). */
    public static String lastStringCodePoints() {
        StringBuilder out = new StringBuilder();
        lastString.codePoints().forEach(cp -> {
            if (out.length() > 0) out.append(' ');
            out.append(String.format("U+%04X", cp));
        });
        return out.toString();
    }
    /** Number of UTF-16 units of the last string argument. */
    public static int lastStringLength() { return lastString.length(); }

    private static String answer(String method) {
        calls.add(method + "()");
        String value = strings.get(method);
        return value == null ? "" : value;
    }

    private static void record(String method, String... args) {
        calls.add(method + "(" + String.join(",", args) + ")");
    }

    // The host's methods.
    public static String getAppVersion() { return answer("getAppVersion"); }
    public static String getSDCardPath() { return answer("getSDCardPath"); }
    public static boolean isSDCardExist() {
        calls.add("isSDCardExist()");
        return sdCard;
    }
    public static String getDownloadPath() { return answer("getDownloadPath"); }
    public static String getPackege() { return answer("getPackege"); }
    public static String getCachePath() { return answer("getCachePath"); }
    public static void openurl(String url) {
        lastString = url;
        record("openurl", url);
    }
    public static void adBanner_setAppIdOrKey(String key, String second) {
        lastString = second;
        record("adBanner_setAppIdOrKey", key, second);
    }
    public static void adBanner_show(boolean visible, int value) {
        record("adBanner_show", Boolean.toString(visible), Integer.toString(value));
    }
    public static void adIndsert_setAppIdOrKey(String key, String second) {
        lastString = second;
        record("adIndsert_setAppIdOrKey", key, second);
    }
    public static void adIndsert_show() { record("adIndsert_show"); }

    // The host firing its callbacks.
    public static void fireBannerReceived(int width, int height) { nativeAdBannerDidReceiveAd(width, height); }
    public static void fireBannerClosed() { nativeAdBannerDidCloseAd(); }
    public static void fireInsertWillShow() { nativeAdInsertWillShow(); }
    public static void fireInsertClosed() { nativeAdInsertDidClose(); }

    public static native void nativeAdBannerDidReceiveAd(int width, int height);
    public static native void nativeAdBannerDidCloseAd();
    public static native void nativeAdInsertWillShow();
    public static native void nativeAdInsertDidClose();
}
