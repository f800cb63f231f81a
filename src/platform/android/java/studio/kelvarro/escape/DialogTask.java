package studio.kelvarro.escape;

import android.app.Activity;

/**
 * The runnable a message dialog is posted with: it holds the activity and the
 * message as they were at the call and builds the dialog on the UI thread.
 */
final class DialogTask implements Runnable {
    private final Activity activity;
    private final String message;
    private final long device;

    DialogTask(Activity activity, String message, long device) {
        this.activity = activity;
        this.message = message;
        this.device = device;
    }

    @Override
    public void run() {
        DeviceNatives.showDialog(activity, message, device);
    }
}
