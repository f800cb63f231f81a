package android.content.pm;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in: the installed applications are whatever the test lists; in the
 * throwing mode the lookup fails the way a refused query does.
 */
public class PackageManager {
    private volatile List<ApplicationInfo> installed = new ArrayList<>();
    public volatile boolean throwing;

    public void setInstalled(List<ApplicationInfo> apps) {
        installed = apps;
    }

    public List<ApplicationInfo> getInstalledApplications(int flags) {
        if (throwing) throw new SecurityException("package list refused by the stand-in");
        return new ArrayList<>(installed);
    }
}
