package android.content;

import android.net.Uri;
import android.os.Parcelable;
import java.util.Map;
import java.util.TreeMap;

/** Stand-in: an intent that keeps what it was given, so a test can read it back. */
public class Intent {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";

    public final String action;
    public final Uri data;
    public String type;
    public int flags;
    public final Map<String, Object> extras = new TreeMap<>();

    public Intent(String action) {
        this(action, null);
    }

    public Intent(String action, Uri data) {
        this.action = action;
        this.data = data;
    }

    public Intent setType(String type) {
        this.type = type;
        return this;
    }

    public Intent addFlags(int flags) {
        this.flags |= flags;
        return this;
    }

    public Intent putExtra(String name, String value) {
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, Parcelable value) {
        extras.put(name, value);
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(ACTION_CHOOSER);
        chooser.extras.put(EXTRA_INTENT, target);
        return chooser;
    }

    /** One line a test compares: the action, the address, the type, the flags and every extra. */
    public String describe() {
        StringBuilder b = new StringBuilder(action);
        if (data != null) b.append(" data=").append(data);
        if (type != null) b.append(" type=").append(type);
        if (flags != 0) b.append(" flags=").append(flags);
        for (Map.Entry<String, Object> e : extras.entrySet()) {
            Object v = e.getValue();
            String shown = v instanceof Intent ? "[" + ((Intent) v).describe() + "]" : String.valueOf(v);
            b.append(' ').append(e.getKey().substring(e.getKey().lastIndexOf('.') + 1)).append('=').append(shown);
        }
        return b.toString();
    }
}
