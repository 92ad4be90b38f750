package org.lianzi.test;

/**
 * A host that lacks most methods: only getAppVersion and openurl are there as the native side
 * expects; isSDCardExist has the wrong signature, getCachePath throws, and only one native
 * callback is declared.
 */
public class PartialActivity {
    public static int openCount = 0;

    public static String getAppVersion() { return "3.1"; }
    public static void openurl(String url) { openCount++; }
    public static int isSDCardExist() { return 1; }
    public static String getCachePath() { throw new IllegalStateException("no cache here"); }

    public static native void nativeAdBannerDidCloseAd();
    public static void fireBannerClosed() { nativeAdBannerDidCloseAd(); }
}
