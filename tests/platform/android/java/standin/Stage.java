package standin;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.DialogInterface;
import android.content.pm.ApplicationInfo;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import studio.kelvarro.escape.Host;
import studio.kelvarro.escape.PositiveButtonListner;
import studio.kelvarro.escape.StoreReviews;

/**
 * What the native test sets up and reads back, in calls that take and give
 * plain strings and numbers: a fresh activity, installed applications, the
 * dialogs built so far, the activities started, the review service.
 */
public final class Stage {
    private static Activity activity;
    private static ScriptedReview review;

    private Stage() {}

    /** A new host activity with nothing installed, no dialog and no store review. */
    public static void reset(String packageName) {
        if (activity != null) {
            Host.detach(activity);
            activity.finish();
        }
        activity = new Activity(packageName);
        Host.attach(activity);
        Activity.dialogs().clear();
        StoreReviews.install(null);
        review = null;
        Locale.setDefault(Locale.ENGLISH);
    }

    public static void noActivity() {
        Host.detach(activity);
    }

    /** Installs one application a line; the line "<null>" is an entry without a name. */
    public static void setInstalled(String lines) {
        List<ApplicationInfo> apps = new ArrayList<>();
        if (!lines.isEmpty())
            for (String name : lines.split("\n", -1)) apps.add(new ApplicationInfo(name.equals("<null>") ? null : name));
        activity.packageManager.setInstalled(apps);
    }

    /** Installs `count` applications, the last of them named `last`. */
    public static void setManyInstalled(int count, String last) {
        List<ApplicationInfo> apps = new ArrayList<>(count);
        for (int i = 0; i < count - 1; i++) apps.add(new ApplicationInfo("test.filler.app" + i));
        apps.add(new ApplicationInfo(last));
        activity.packageManager.setInstalled(apps);
    }

    public static void setPackagesThrow(boolean throwing) {
        activity.packageManager.throwing = throwing;
    }

    public static void setConnected(boolean connected) {
        activity.connectivity.connected = connected;
    }

    public static void setLanguage(String tag) {
        Locale.setDefault(Locale.forLanguageTag(tag));
    }

    public static void awaitUi() {
        activity.awaitUi();
    }

    public static int dialogCount() {
        return Activity.dialogs().size();
    }

    /** One dialog as a line: where it was built, how it closes, its button and its message. */
    public static String dialog(int i) {
        AlertDialog d = Activity.dialogs().get(i);
        return "builtOn=" + d.builtOn + " shown=" + d.shown + " open=" + d.open + " cancelable=" + d.cancelable
                + " button=" + d.positiveText + " listener="
                + (d.positiveListener == null ? "none" : d.positiveListener.getClass().getSimpleName())
                + " message=" + d.message;
    }

    public static boolean dialogMessageIs(int i, String expected) {
        return expected.contentEquals(Activity.dialogs().get(i).message);
    }

    /** A positive button of a dialog as the native side would attach it, pressed on the UI thread. */
    public static void pressPositiveListener(long device) {
        PositiveButtonListner listener = new PositiveButtonListner(device);
        activity.runOnUiThread(() -> listener.onClick(null, DialogInterface.BUTTON_POSITIVE));
        activity.awaitUi();
    }

    public static void pressOk(int i) {
        AlertDialog d = Activity.dialogs().get(i);
        activity.runOnUiThread(d::pressPositive);
        activity.awaitUi();
    }

    public static void pressBack(int i) {
        AlertDialog d = Activity.dialogs().get(i);
        activity.runOnUiThread(d::cancel);
        activity.awaitUi();
    }

    public static int startedCount() {
        return activity.started.size();
    }

    public static String started(int i) {
        return activity.started.get(i).describe();
    }

    public static void installReview(boolean requestSucceeds) {
        review = new ScriptedReview(requestSucceeds);
        StoreReviews.install(review);
    }

    public static String reviewReport() {
        return "requests=" + review.requests + " launches=" + review.launches
                + " info=" + (review.launchGotTheRequestsInfo ? "passed" : "none");
    }
}
