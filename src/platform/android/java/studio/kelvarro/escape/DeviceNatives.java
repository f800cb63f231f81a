package studio.kelvarro.escape;

import android.app.Activity;

/**
 * The native side's entry points, bound by the native code itself when the
 * device is made (RegisterNatives), so no symbol naming scheme ties the two.
 */
final class DeviceNatives {
    private DeviceNatives() {}

    /** Builds and shows the one-button message dialog; runs on the UI thread. */
    static native void showDialog(Activity activity, String message, long device);

    /** The positive button of a dialog was pressed; runs on the UI thread. */
    static native void positiveClicked(long device);
}
