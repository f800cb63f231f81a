package android.content.pm;

/** Stand-in: one installed application, by its package name. */
public class ApplicationInfo {
    public String packageName;

    public ApplicationInfo(String packageName) {
        this.packageName = packageName;
    }
}
