// The game's only contact with the ad network: a banner from start-up on,
// an interstitial at most once every INTERTIME_INTERVAL seconds, and a
// rewarded ad that pays for a hint. The outcome of a rewarded ad reaches the
// game only through rewordGetFlg / rewordErrorFlg, which the game scene polls
// and clears; this class only ever raises them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/AdNetwork.h"
#include "state/SingletonScript.h"

namespace kel {

class AdManager : public SingletonScript<AdManager> {
public:
    static constexpr float INTERTIME_INTERVAL = 240.0f;
    /// A granted reward pushes the next interstitial this far past the interval.
    static constexpr float kRewardPostpone = 180.0f;
    /// A failed interstitial or rewarded load is tried again after this long.
    static constexpr float kReloadDelay = 30.0f;

    // The ad network's public test identifiers; kept for a developer who
    // swaps them in by hand. Nothing here uses them.
    static constexpr const char* TEST_APPID = "pub-9999999999999999~9999999999";
    static constexpr const char* TEST_ID_BANNER = "pub-9999999999999999/9999999991";
    static constexpr const char* TEST_ID_INTER = "pub-9999999999999999/9999999992";
    static constexpr const char* TEST_ID_MOVIE = "pub-9999999999999999/9999999993";

    /// A development host is a build with no ad network at all: rewards come
    /// at once and interstitials only restart the interval. The desktop build
    /// runs the network stand-in instead, so this stays false there; tests
    /// switch it on to exercise that path.
    static inline bool developmentHost = false;

    const char* typeName() const override { return "AdManager"; }
    void describe(Fields& f) override;
    void Update() override;

    /// Set when a reward was earned; the game scene clears it when it acts.
    bool rewordGetFlg = false;
    /// Set when a rewarded ad failed to show; cleared by the game scene.
    bool rewordErrorFlg = false;
    /// Game clock of the last interstitial (or of the pacing restart).
    float lastInterTime = 0;
    /// Interstitials actually put on screen since start-up.
    int interstitialsShown = 0;

    // Identifiers of the publisher's account, from the build settings.
    std::string APPID, ID_BANNER, ID_INTER, ID_MOVIE;

    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::InterstitialAd> interstitial;
    std::shared_ptr<ads::RewardedAd> rewardedAd;

    /// True when an interstitial was shown.
    bool showInterstitial();
    /// Shows the rewarded ad, or a dialog explaining why there is none.
    void playRewordMovie();
    void resetInterstitialTime();
    void resetInterstitialTime(int addIntervalTime);
    void showBanner();
    void hideBanner();

    // Ad network events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void Inter_HandleOnAdFailedToLoad(const std::string& message);
    void Inter_HandleOnAdOpened();
    void Inter_HandleOnAdClosed();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(double amount, const std::string& type);
    void HandleRewardedAdClosed();

protected:
    void Init() override;

private:
    void LoadAds();
    void RequestBanner();
    void RequestInterstitial();
    void CreateAndLoadRewardedAd();
    void getReword();
    /// Runs the operation called `name` after `seconds` of game clock.
    void Invoke(const std::string& name, float seconds);

    struct Delayed {
        double due;
        std::string name;
    };
    // Kept here rather than on the engine's timers: a retry loop that never
    // ends (no connection) is background work, not something a scene waits on.
    std::vector<Delayed> delayed_;
};

}  // namespace kel
