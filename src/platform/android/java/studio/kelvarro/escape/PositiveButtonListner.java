package studio.kelvarro.escape;

import android.content.DialogInterface;

/** A dialog button that leads the player to the game's page in the store. */
public final class PositiveButtonListner implements DialogInterface.OnClickListener {
    private final long device;

    public PositiveButtonListner(long device) {
        this.device = device;
    }

    @Override
    public void onClick(DialogInterface dialog, int which) {
        DeviceNatives.positiveClicked(device);
    }
}
