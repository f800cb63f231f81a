package android.net;

/** Stand-in: the active network is there or not, as the test sets it. */
public final class ConnectivityManager {
    public volatile boolean connected = true;
    private final Network network = new Network();

    public Network getActiveNetwork() {
        return connected ? network : null;
    }

    public NetworkCapabilities getNetworkCapabilities(Network n) {
        return n == null ? null : new NetworkCapabilities(connected);
    }
}
