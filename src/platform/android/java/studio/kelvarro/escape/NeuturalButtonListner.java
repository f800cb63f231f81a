package studio.kelvarro.escape;

import android.content.DialogInterface;

/** A dialog button that does nothing itself: Android closes the dialog. */
public final class NeuturalButtonListner implements DialogInterface.OnClickListener {
    private final long device;

    public NeuturalButtonListner(long device) {
        this.device = device;
    }

    @Override
    public void onClick(DialogInterface dialog, int which) {}
}
