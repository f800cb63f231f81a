package android.app;

import android.content.Context;
import android.content.Intent;
import android.content.pm.PackageManager;
import android.net.ConnectivityManager;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * Stand-in: an activity with a UI thread of its own ("ui"), a package
 * manager, a connectivity service, and a record of every activity it was
 * asked to start.
 */
public class Activity extends Context {
    static final List<AlertDialog> dialogs = new CopyOnWriteArrayList<>();

    private final ExecutorService ui = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "ui");
        t.setDaemon(true);
        return t;
    });
    private volatile Thread uiThread;
    public final PackageManager packageManager = new PackageManager();
    public final ConnectivityManager connectivity = new ConnectivityManager();
    public final List<Intent> started = new CopyOnWriteArrayList<>();
    public final String packageName;

    public Activity(String packageName) {
        this.packageName = packageName;
        runOnUiThread(() -> uiThread = Thread.currentThread());
        awaitUi();
    }

    public static List<AlertDialog> dialogs() {
        return dialogs;
    }

    boolean isUiThread() {
        return Thread.currentThread() == uiThread;
    }

    public final void runOnUiThread(Runnable action) {
        ui.execute(action);
    }

    /** Waits until everything posted so far has run on the UI thread. */
    public void awaitUi() {
        try {
            ui.submit(() -> {}).get(10, TimeUnit.SECONDS);
        } catch (Exception e) {
            throw new IllegalStateException("the UI thread did not answer", e);
        }
    }

    public void finish() {
        ui.shutdown();
    }

    @Override
    public PackageManager getPackageManager() {
        return packageManager;
    }

    @Override
    public String getPackageName() {
        return packageName;
    }

    @Override
    public Object getSystemService(String name) {
        return CONNECTIVITY_SERVICE.equals(name) ? connectivity : null;
    }

    @Override
    public void startActivity(Intent intent) {
        started.add(intent);
    }
}
