package org.lianzi.app;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.os.Bundle;
import android.os.Environment;
import android.util.Log;

import java.io.File;

/**
 * The host activity. Native code (engine/platform/host/jni/JniHost) calls the static methods
 * below with these exact JNI signatures and registers the native callbacks declared at the end.
 * There is no ad provider: the ad calls are accepted and do nothing, so the callbacks are never
 * made; an ad provider would call them on the engine's thread.
 */
public class AppActivity extends Activity {
    private static final String TAG = "lianzi";
    private static AppActivity sActivity;

    static {
        System.loadLibrary("lianzi");
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        sActivity = this;
    }

    @Override
    protected void onDestroy() {
        if (sActivity == this) sActivity = null;
        super.onDestroy();
    }

    /** "()Ljava/lang/String;" */
    public static String getAppVersion() {
        if (sActivity == null) return "2.0";
        try {
            return sActivity.getPackageManager().getPackageInfo(sActivity.getPackageName(), 0).versionName;
        } catch (PackageManager.NameNotFoundException e) {
            return "2.0";
        }
    }

    /** "()Ljava/lang/String;" The folder that holds the app's external folder (…/Android/data). */
    public static String getSDCardPath() {
        if (sActivity == null) return "";
        File own = sActivity.getExternalFilesDir(null);  // …/Android/data/<package>/files
        if (own == null || own.getParentFile() == null || own.getParentFile().getParentFile() == null) return "";
        return own.getParentFile().getParentFile().getAbsolutePath();
    }

    /** "()Z" */
    public static boolean isSDCardExist() {
        return sActivity != null && Environment.MEDIA_MOUNTED.equals(Environment.getExternalStorageState())
                && sActivity.getExternalFilesDir(null) != null;
    }

    /** "()Ljava/lang/String;" The folder that holds the app's internal folder. */
    public static String getDownloadPath() {
        if (sActivity == null) return "";
        File files = sActivity.getFilesDir();  // /data/user/0/<package>/files
        if (files.getParentFile() == null || files.getParentFile().getParentFile() == null) return "";
        return files.getParentFile().getParentFile().getAbsolutePath();
    }

    /** "()Ljava/lang/String;" */
    public static String getPackege() {
        return sActivity == null ? "" : sActivity.getPackageName();
    }

    /** "()Ljava/lang/String;" */
    public static String getCachePath() {
        return sActivity == null ? "" : sActivity.getCacheDir().getAbsolutePath();
    }

    /** "(Ljava/lang/String;)V" Opens web and store links only. */
    public static void openurl(final String url) {
        final AppActivity activity = sActivity;
        if (activity == null || url == null) return;
        final Uri uri = Uri.parse(url);
        final String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase();
        if (!scheme.equals("http") && !scheme.equals("https") && !scheme.equals("market")) {
            Log.w(TAG, "not opening a link with the scheme " + scheme);
            return;
        }
        activity.runOnUiThread(new Runnable() {
            @Override
            public void run() {
                try {
                    activity.startActivity(new Intent(Intent.ACTION_VIEW, uri));
                } catch (ActivityNotFoundException e) {
                    Log.w(TAG, "nothing can open " + scheme + " links");
                }
            }
        });
    }

    /** "(Ljava/lang/String;Ljava/lang/String;)V" */
    public static void adBanner_setAppIdOrKey(String key, String second) {
        Log.i(TAG, "banner: no ad provider");
    }

    /** "(ZI)V" */
    public static void adBanner_show(boolean visible, int value) {}

    /** "(Ljava/lang/String;Ljava/lang/String;)V" */
    public static void adIndsert_setAppIdOrKey(String key, String second) {
        Log.i(TAG, "interstitial: no ad provider");
    }

    /** "()V" */
    public static void adIndsert_show() {}

    /** A banner was loaded; "(II)V". */
    public static native void nativeAdBannerDidReceiveAd(int width, int height);
    /** The banner was closed; "()V". */
    public static native void nativeAdBannerDidCloseAd();
    /** An interstitial is about to show; "()V". */
    public static native void nativeAdInsertWillShow();
    /** An interstitial was closed; "()V". */
    public static native void nativeAdInsertDidClose();
}
