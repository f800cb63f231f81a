package android.net;

/** Stand-in: what a network can do; here only whether it reaches the internet. */
public final class NetworkCapabilities {
    public static final int NET_CAPABILITY_INTERNET = 12;
    private final boolean internet;

    public NetworkCapabilities(boolean internet) {
        this.internet = internet;
    }

    public boolean hasCapability(int capability) {
        return capability == NET_CAPABILITY_INTERNET && internet;
    }
}
