// The game's contact with the ad network. This build runs as a development
// host: there is no ad network, rewards are granted at once and no
// interstitial is ever shown, but the pacing clock moves as it would.
#pragma once
#include "state/SingletonScript.h"

namespace kel {

class AdManager : public SingletonScript<AdManager> {
public:
    static constexpr float INTERTIME_INTERVAL = 240.0f;
    static constexpr float kRewardPostpone = 180.0f;

    const char* typeName() const override { return "AdManager"; }
    void describe(Fields& f) override;

    /// Set when a reward was earned; the game scene clears it when it acts.
    bool rewordGetFlg = false;
    /// Set when a rewarded ad failed to show; cleared by the game scene.
    bool rewordErrorFlg = false;
    /// Game clock of the last interstitial (or of the pacing restart).
    float lastInterTime = 0;
    /// Interstitials actually put on screen since start-up.
    int interstitialsShown = 0;

    /// True when an interstitial was shown; never here, but the interval restarts.
    bool showInterstitial();
    void playRewordMovie();
    void resetInterstitialTime();
    void resetInterstitialTime(int addIntervalTime);

protected:
    void Init() override;

private:
    void getReword();
};

}  // namespace kel
