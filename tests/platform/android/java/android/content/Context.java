package android.content;

import android.content.pm.PackageManager;

/** Stand-in: the parts of an application's context the game touches. */
public abstract class Context {
    public static final String CONNECTIVITY_SERVICE = "connectivity";

    public abstract PackageManager getPackageManager();

    public abstract String getPackageName();

    public abstract Object getSystemService(String name);

    public abstract void startActivity(Intent intent);
}
