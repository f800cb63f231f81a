// The ad network as the game sees it: a banner, an interstitial and a
// rewarded ad, each built from a unit id, loaded, shown and reporting back
// through events.
//
// Frame thread only. Events never arrive inside a call; they are queued and
// handed over when the owner pumps the object with poll() on the frame
// thread, so handlers may change game state freely. The network owns
// nothing of the game; the game shares ownership of each ad object. A
// failure never throws: it arrives as the matching failure event.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kel::ads {

enum class AdPosition { Bottom };

/// Width and height in design units.
struct AdSize {
    int width = 0;
    int height = 0;
    /// The anchored banner size for the current orientation at `width`.
    static AdSize anchoredAdaptive(int width);
};

/// No targeting and no extras: the game asks for nothing else.
struct AdRequest {};

using MessageHandler = std::function<void(const std::string& message)>;
using Handler = std::function<void()>;

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual AdSize size() const = 0;
    /// Hands over the events that are due.
    virtual void poll() = 0;

    Handler onAdLoaded;
    MessageHandler onAdFailedToLoad;
    Handler onAdOpened;
    Handler onAdClosed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void poll() = 0;

    MessageHandler onAdFailedToLoad;
    Handler onAdOpened;
    Handler onAdClosed;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void poll() = 0;

    Handler onAdLoaded;
    MessageHandler onAdFailedToLoad;
    Handler onAdOpening;
    MessageHandler onAdFailedToShow;
    std::function<void(double amount, const std::string& type)> onUserEarnedReward;
    Handler onAdClosed;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    /// `done` runs once the network is ready (the stand-in is ready at once
    /// and runs it inside the call); loads may start before that.
    virtual void initialize(std::function<void()> done) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                     AdPosition pos) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) = 0;
    /// The anchored banner size for the current orientation at `width`
    /// (design units): the strip the scenes keep free at the bottom.
    virtual AdSize anchoredAdaptive(int width) { return AdSize{width, 112}; }
};

/// The network this run talks to. Until the application installs one (on
/// the desktop: the stand-in of src/platform/ads) a null network answers:
/// every load fails with "No ad network".
AdNetwork& network();
/// Installs `n` (not owned; it must outlive every use). Null restores the null network.
void setNetwork(AdNetwork* n);

}  // namespace kel::ads
