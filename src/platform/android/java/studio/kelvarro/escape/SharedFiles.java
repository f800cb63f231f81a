package studio.kelvarro.escape;

import android.content.Context;
import android.net.Uri;
import java.io.File;

/**
 * Names a file of the data folder the way another app may open it: through
 * the file provider the manifest declares under the authority
 * "<package>.files", whose files-path entry is named "shared".
 */
public final class SharedFiles {
    private SharedFiles() {}

    public static Uri uriFor(Context context, String path) {
        return Uri.parse("content://" + context.getPackageName() + ".files/shared/" + new File(path).getName());
    }
}
