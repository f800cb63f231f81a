// The desktop stand-in for the ad network. There are no real ads here, but
// everything the game can observe behaves as on a phone: loads may find no
// fill, events arrive on a later frame than the call that caused them, a
// shown interstitial covers the game with a card (the game held under it)
// until its close button or its time is up, and a rewarded ad counts down on
// its card, then pays out and closes, or closes early and pays nothing. The
// clock is the game clock, so headless runs and tests see the same timings.
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wake.h"
#include "platform/ads/AdCard.h"
#include "platform/ads/StandInAdNetwork.h"

namespace kel::ads {
namespace {

// Loads answer on the next poll: pretend waits would only slow every
// headless run and every scene test down, and the order of the events (load
// before show, reward before close) is what the game can tell apart. How
// long a card stays up is the switches' cardSeconds.
constexpr double kLoadDelay = 0;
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
        wake::at(clockNow() + delay);
    }
    void cancelAll() { pending_.clear(); }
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
        for (const Pending& p : pending_) wake::at(p.due);
        for (auto& f : due) f();
    }

private:
    struct Pending {
        double due;
        std::function<void()> fire;
    };
    std::vector<Pending> pending_;
};

// One thing the stand-in shows, made from a template and kept above every
// scene. A full-screen card holds the game (and its sound) while it is up,
// and the back key closes it as its close button would, the way a phone's
// back button leaves a full-screen ad: it never quits the game under it. A
// template that cannot be made is logged by the loader; the ad then runs its
// course unseen.
class Shown {
public:
    ~Shown() { close(); }
    AdCard* open(const std::string& prefab, bool holdsGame) {
        close();
        Engine* eng = Engine::tryGet();
        if (!eng) return nullptr;
        registerAdCard();
        GameObject* o = eng->world().instantiate(prefab, nullptr);
        if (!o) return nullptr;
        eng->world().dontDestroyOnLoad(o);
        obj_ = ObjRef(o);
        engine_ = eng;
        if (holdsGame) {
            eng->holdGame();
            holding_ = true;
            backHandler_ = eng->addBackHandler([this] {
                GameObject* card = obj_.get();
                AdCard* c = card ? card->getComponent<AdCard>() : nullptr;
                if (auto close = c ? c->onClose : nullptr) close();
            });
        }
        return o->getComponent<AdCard>();
    }
    void close() {
        // The engine may be gone already (the application quit with an ad up).
        if (engine_ && engine_ == Engine::tryGet() && engine_->hasWorld()) {
            if (GameObject* o = obj_.get()) engine_->world().destroy(o);
            if (holding_) engine_->releaseGame();
            if (backHandler_) engine_->removeBackHandler(backHandler_);
        }
        holding_ = false;
        backHandler_ = 0;
        engine_ = nullptr;
        obj_ = ObjRef{};
    }
    bool up() const { return obj_.get() != nullptr; }

private:
    ObjRef obj_;
    Engine* engine_ = nullptr;
    bool holding_ = false;
    int backHandler_ = 0;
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
                loaded_ = true;
                refresh();
                if (onAdLoaded) onAdLoaded();
            },
            [this] {
                if (onAdFailedToLoad) onAdFailedToLoad(kNoFill);
            });
    }
    void show() override {
        visible_ = true;
        refresh();
    }
    void hide() override {
        visible_ = false;
        refresh();
    }
    bool visible() const override { return visible_; }
    AdSize size() const override { return size_; }
    void poll() override { queue_.deliverDue(); }

private:
    // Drawn once it has loaded and while it is shown; a scene change or a
    // new session of the game leaves it to be made again.
    void refresh() {
        if (visible_ && loaded_ && !shown_.up())
            shown_.open("Prefabs/AdBanner", false);
        else if (!(visible_ && loaded_))
            shown_.close();
    }
    AdSize size_;
    bool visible_ = false;
    bool loaded_ = false;
    Shown shown_;
    EventQueue queue_;
};

// Opens a full-screen card for `seconds`, counting down on it; the close
// button runs `closeTapped`.
void openCard(Shown& shown, const std::string& prefab, double seconds, std::function<void()> closeTapped) {
    AdCard* card = shown.open(prefab, true);
    if (!card) return;
    double until = clockNow() + seconds;
    card->secondsLeft = [until] { return until - clockNow(); };
    card->onClose = std::move(closeTapped);
    card->Update();  // the first frame already shows the full count
}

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
        double seconds = standInSwitches().cardSeconds;
        openCard(shown_, "Prefabs/AdInterstitial", seconds, [this] {
            queue_.cancelAll();
            queue_.at(0, [this] { closed(); });
        });
        queue_.at(0, [this] {
            if (onAdOpened) onAdOpened();
        });
        queue_.at(seconds, [this] { closed(); });
    }
    void poll() override { queue_.deliverDue(); }

private:
    void closed() {
        shown_.close();
        if (onAdClosed) onAdClosed();
    }
    bool loaded_ = false;
    Shown shown_;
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
        double seconds = standInSwitches().cardSeconds;
        // Closed early: the opening was reported, the reward never comes.
        openCard(shown_, "Prefabs/AdRewarded", seconds, [this] {
            queue_.cancelAll();
            queue_.at(0, [this] { closed(); });
        });
        queue_.at(0, [this] {
            if (onAdOpening) onAdOpening();
        });
        queue_.at(seconds, [this] {
            if (onUserEarnedReward) onUserEarnedReward(1.0, "Reward");
        });
        queue_.at(seconds, [this] { closed(); });
    }
    void poll() override { queue_.deliverDue(); }

private:
    void closed() {
        shown_.close();
        if (onAdClosed) onAdClosed();
    }
    bool loaded_ = false;
    Shown shown_;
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
