package studio.kelvarro.escape;

import android.app.Activity;
import android.content.Context;

/**
 * Hands out the store's review service. Without one installed (a build with
 * no store, or a device without it) every request fails at once, which the
 * game treats as "no review this time".
 */
public final class StoreReviews {
    private static volatile StoreReview installed;

    private StoreReviews() {}

    public static void install(StoreReview review) {
        installed = review;
    }

    public static StoreReview create(Context context) {
        StoreReview review = installed;
        return review != null ? review : NO_STORE;
    }

    private static final StoreReview.Task FAILED = new StoreReview.Task() {
        @Override
        public boolean isDone() {
            return true;
        }

        @Override
        public boolean succeeded() {
            return false;
        }

        @Override
        public Object result() {
            return null;
        }
    };

    private static final StoreReview NO_STORE = new StoreReview() {
        @Override
        public Task requestReviewFlow() {
            return FAILED;
        }

        @Override
        public Task launchReviewFlow(Activity activity, Object reviewInfo) {
            return FAILED;
        }
    };
}
