package standin;

import android.app.Activity;
import studio.kelvarro.escape.StoreReview;

/**
 * A store review service whose request succeeds or fails as the test says.
 * Every task completes a little later on a thread of its own, as the store's
 * do, so the caller has to wait for it.
 */
public final class ScriptedReview implements StoreReview {
    private final boolean requestSucceeds;
    public volatile int requests;
    public volatile int launches;
    public volatile boolean launchGotTheRequestsInfo;
    private final Object info = new Object();

    public ScriptedReview(boolean requestSucceeds) {
        this.requestSucceeds = requestSucceeds;
    }

    private static final class Later implements Task {
        private volatile boolean done;
        private final boolean ok;
        private final Object result;

        Later(boolean ok, Object result) {
            this.ok = ok;
            this.result = result;
            Thread t = new Thread(() -> {
                try {
                    Thread.sleep(20);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                done = true;
            }, "store");
            t.setDaemon(true);
            t.start();
        }

        @Override
        public boolean isDone() {
            return done;
        }

        @Override
        public boolean succeeded() {
            if (!done) throw new IllegalStateException("task not complete");
            return ok;
        }

        @Override
        public Object result() {
            if (!done || !ok) throw new IllegalStateException("no result");
            return result;
        }
    }

    @Override
    public Task requestReviewFlow() {
        requests++;
        return new Later(requestSucceeds, requestSucceeds ? info : null);
    }

    @Override
    public Task launchReviewFlow(Activity activity, Object reviewInfo) {
        launches++;
        launchGotTheRequestsInfo = reviewInfo == info && activity != null;
        return new Later(true, null);
    }
}
