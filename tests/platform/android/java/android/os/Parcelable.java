package android.os;

/** Stand-in: only marks what an intent may carry as an extra. */
public interface Parcelable {}
