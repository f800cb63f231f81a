/*
 * Holds the installed network and a null one that answers when none is installed. The null ad
 * objects keep a single pending flag: load() raises it and poll() turns it into the failure event,
 * so the failure arrives outside the load call and two loads before a poll report once. None of
 * them ever becomes loaded or visible.
 */
#include "engine/backend/AdNetwork.h"

#include <vector>

namespace kel::ads {
namespace {

// No network at all: loads fail on the next poll, shows do nothing.
template <class Base>
class NullAd : public Base {
public:
    void load(const AdRequest&) override { pending_ = true; }
    void poll() override {
        if (!pending_) return;
        // Lowered before the handler runs, so a handler that calls load() again gets its own
        // failure on the next poll.
        pending_ = false;
        if (this->onAdFailedToLoad) this->onAdFailedToLoad("No ad network");
    }

protected:
    bool pending_ = false;
};

class NullBanner final : public NullAd<BannerView> {
public:
    explicit NullBanner(AdSize size) : size_(size) {}
    void show() override {}
    void hide() override {}
    bool visible() const override { return false; }
    AdSize size() const override { return size_; }

private:
    AdSize size_;
};

class NullInterstitial final : public NullAd<InterstitialAd> {
public:
    bool isLoaded() const override { return false; }
    void show() override {}
};

class NullRewarded final : public NullAd<RewardedAd> {
public:
    bool isLoaded() const override { return false; }
    void show() override {}
};

class NullNetwork final : public AdNetwork {
public:
    void initialize(std::function<void()> done) override {
        if (done) done();
    }
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize size, AdPosition) override {
        return std::make_shared<NullBanner>(size);
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<NullInterstitial>();
    }
    std::shared_ptr<RewardedAd> createRewarded(const std::string&) override {
        return std::make_shared<NullRewarded>();
    }
};

NullNetwork nullNetwork;
AdNetwork* current = &nullNetwork;

}  // namespace

AdNetwork& network() { return *current; }
void setNetwork(AdNetwork* n) { current = n ? n : &nullNetwork; }

// Asks whichever network is installed at the time; the null one uses the base class's answer, the
// given width by 112.
AdSize AdSize::anchoredAdaptive(int width) { return network().anchoredAdaptive(width); }

}  // namespace kel::ads
