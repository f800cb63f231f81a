package android.net;

import android.os.Parcelable;

/** Stand-in: an address kept as the text it was parsed from. */
public final class Uri implements Parcelable {
    private final String text;

    private Uri(String text) {
        this.text = text;
    }

    public static Uri parse(String text) {
        if (text == null) throw new NullPointerException("uriString");
        return new Uri(text);
    }

    @Override
    public String toString() {
        return text;
    }
}
