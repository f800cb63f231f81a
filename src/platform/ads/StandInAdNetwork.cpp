// The desktop stand-in for the ad network. There are no real ads here, but
// everything the game can observe behaves as on a phone: loads may find no
// fill, events arrive on a later frame than the call that caused them, a
// shown interstitial stays up for a while, and a rewarded ad opens, pays out
// and closes in that order. The clock is the game clock, so headless runs
// and tests see the same timings.
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/StandInAdNetwork.h"

namespace kel::ads {
namespace {

// Loads and the rewarded ad answer on the next poll: pretend waits would
// only slow every headless run and every scene test down, and the order of
// the events (load before show, reward before close) is what the game can
// tell apart. The interstitial stays up for a while, as a player sees it.
constexpr double kLoadDelay = 0;
constexpr double kInterstitialShown = 2.0;
constexpr double kRewardAfter = 0;
constexpr double kRewardedClosesAfterReward = 0;
const char* const kNoFill = "No fill";
const char* const kShowFailed = "Ad failed to show";

double clockNow() {
    Engine* eng = Engine::tryGet();
    return eng ? eng->time() : 0.0;
}

/// Events waiting for their time; poll() hands over the due ones in order.
class EventQueue {
public:
    void at(double delay, std::function<void()> fire) {
        pending_.push_back({clockNow() + delay, std::move(fire)});
    }
    void deliverDue() {
        double now = clockNow();
        // Take the due ones out first: a handler may queue more, or drop the
        // very object being polled (its owner keeps it alive meanwhile).
        std::vector<std::function<void()>> due;
        std::vector<Pending> later;
        for (auto& p : pending_) {
            if (p.due <= now)
                due.push_back(std::move(p.fire));
            else
                later.push_back(std::move(p));
        }
        pending_ = std::move(later);
        for (auto& f : due) f();
    }

private:
    struct Pending {
        double due;
        std::function<void()> fire;
    };
    std::vector<Pending> pending_;
};

// A load answers after a short delay: filled, or failed with "No fill"
// while the network is told not to fill.
void answerLoad(EventQueue& queue, std::function<void()> filled, std::function<void()> notFilled) {
    queue.at(kLoadDelay, standInSwitches().fill ? std::move(filled) : std::move(notFilled));
}

class StandInBanner : public BannerView {
public:
    explicit StandInBanner(AdSize s) : size_(s) {}
    void load(const AdRequest&) override {
        answerLoad(
            queue_,
            [this] {
                if (onAdLoaded) onAdLoaded();
            },
            [this] {
                if (onAdFailedToLoad) onAdFailedToLoad(kNoFill);
            });
    }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool visible() const override { return visible_; }
    AdSize size() const override { return size_; }
    void poll() override { queue_.deliverDue(); }

private:
    AdSize size_;
    bool visible_ = false;
    EventQueue queue_;
};

class StandInInterstitial : public InterstitialAd {
public:
    void load(const AdRequest&) override {
        answerLoad(
            queue_, [this] { loaded_ = true; },
            [this] {
                if (onAdFailedToLoad) onAdFailedToLoad(kNoFill);
            });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) {
            log::debug("stand-in interstitial: show before it loaded, ignored");
            return;
        }
        loaded_ = false;  // an ad is shown once
        queue_.at(0, [this] {
            if (onAdOpened) onAdOpened();
        });
        queue_.at(kInterstitialShown, [this] {
            if (onAdClosed) onAdClosed();
        });
    }
    void poll() override { queue_.deliverDue(); }

private:
    bool loaded_ = false;
    EventQueue queue_;
};

class StandInRewarded : public RewardedAd {
public:
    void load(const AdRequest&) override {
        answerLoad(
            queue_,
            [this] {
                loaded_ = true;
                if (onAdLoaded) onAdLoaded();
            },
            [this] {
                if (onAdFailedToLoad) onAdFailedToLoad(kNoFill);
            });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) {
            log::debug("stand-in rewarded ad: show before it loaded, ignored");
            return;
        }
        if (standInSwitches().showFail) {
            // The ad stays loaded, as after a failed show on a device.
            queue_.at(0, [this] {
                if (onAdFailedToShow) onAdFailedToShow(kShowFailed);
            });
            return;
        }
        loaded_ = false;
        queue_.at(0, [this] {
            if (onAdOpening) onAdOpening();
        });
        queue_.at(kRewardAfter, [this] {
            if (onUserEarnedReward) onUserEarnedReward(1.0, "Reward");
        });
        queue_.at(kRewardAfter + kRewardedClosesAfterReward, [this] {
            if (onAdClosed) onAdClosed();
        });
    }
    void poll() override { queue_.deliverDue(); }

private:
    bool loaded_ = false;
    EventQueue queue_;
};

class StandInNetwork : public AdNetwork {
public:
    void initialize(std::function<void()> done) override {
        if (done) done();
    }
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize size, AdPosition) override {
        return std::make_shared<StandInBanner>(size);
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<StandInInterstitial>();
    }
    std::shared_ptr<RewardedAd> createRewarded(const std::string&) override {
        return std::make_shared<StandInRewarded>();
    }
};

}  // namespace

StandInSwitches& standInSwitches() {
    static StandInSwitches s;
    return s;
}

AdNetwork& standInNetwork() {
    static StandInNetwork n;
    return n;
}

}  // namespace kel::ads
