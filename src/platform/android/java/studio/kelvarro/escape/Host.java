package studio.kelvarro.escape;

import android.app.Activity;

/**
 * Where the native side finds the activity that hosts the game. The game's
 * activity attaches itself in onCreate and detaches in onDestroy; the native
 * side reads it before every operation, so a recreated activity is picked up.
 */
public final class Host {
    private static volatile Activity current;

    private Host() {}

    public static void attach(Activity activity) {
        current = activity;
    }

    public static void detach(Activity activity) {
        if (current == activity) current = null;
    }

    /** The hosting activity, or null while none is attached. */
    public static Activity activity() {
        return current;
    }
}
