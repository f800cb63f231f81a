package studio.kelvarro.escape;

import android.app.Activity;

/**
 * The store's in-app review as the game asks for it: request a flow, then
 * launch it with what the request gave. Both complete later; the native side
 * polls them once a frame. The APK supplies an implementation over the
 * store's own review library (see StoreReviews.install).
 */
public interface StoreReview {
    /** An operation that completes later, on any thread. */
    interface Task {
        boolean isDone();

        /** Meaningful once done: false for every error. */
        boolean succeeded();

        /** What a successful request gave (the review information); null otherwise. */
        Object result();
    }

    Task requestReviewFlow();

    Task launchReviewFlow(Activity activity, Object reviewInfo);
}
