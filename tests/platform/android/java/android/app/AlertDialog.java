package android.app;

import android.content.Context;
import android.content.DialogInterface;

/**
 * Stand-in: a dialog that records how it was built and shown. Like the real
 * one it may only be built on the UI thread of its activity; it closes by its
 * button, and by the back key only when it is cancelable.
 */
public class AlertDialog implements DialogInterface {
    public final CharSequence message;
    public final boolean cancelable;
    public final CharSequence positiveText;
    public final DialogInterface.OnClickListener positiveListener;
    public final String builtOn;
    private final Activity activity;
    public volatile boolean shown;
    public volatile boolean open;
    public volatile int positiveClicks;

    private AlertDialog(Builder b) {
        message = b.message;
        cancelable = b.cancelable;
        positiveText = b.positiveText;
        positiveListener = b.positiveListener;
        builtOn = Thread.currentThread().getName();
        activity = b.activity;
    }

    public void show() {
        if (!activity.isUiThread()) throw new IllegalStateException("show() off the UI thread");
        shown = true;
        open = true;
        Activity.dialogs.add(this);
    }

    @Override
    public void dismiss() {
        open = false;
    }

    @Override
    public void cancel() {
        if (cancelable) open = false;
    }

    /** What a tap on the positive button does: the listener, then the dialog closes. */
    public void pressPositive() {
        if (!open) return;
        positiveClicks++;
        if (positiveListener != null) positiveListener.onClick(this, BUTTON_POSITIVE);
        dismiss();
    }

    public static class Builder {
        private final Activity activity;
        private CharSequence message;
        private boolean cancelable = true;
        private CharSequence positiveText;
        private DialogInterface.OnClickListener positiveListener;

        public Builder(Context context) {
            if (!(context instanceof Activity) || !((Activity) context).isUiThread())
                throw new IllegalStateException("a dialog is built on its activity's UI thread");
            activity = (Activity) context;
        }

        public Builder setMessage(CharSequence message) {
            this.message = message;
            return this;
        }

        public Builder setCancelable(boolean cancelable) {
            this.cancelable = cancelable;
            return this;
        }

        public Builder setPositiveButton(CharSequence text, DialogInterface.OnClickListener listener) {
            positiveText = text;
            positiveListener = listener;
            return this;
        }

        public AlertDialog create() {
            return new AlertDialog(this);
        }
    }
}
