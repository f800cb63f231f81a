package android.net;

/** Stand-in: the handle of one network. */
public final class Network {}
