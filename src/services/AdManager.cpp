/*
 * Keeps a banner, an interstitial and a rewarded ad, and turns their events into flags, retries
 * and pacing. Init() reads the identifiers and starts the loads; afterwards Update() polls the ads
 * and runs the retries that have come due. A failed interstitial or rewarded load goes through
 * Invoke() into delayed_ and returns as a fresh request, while a closed one is replaced at once.
 * lastInterTime is the shared pacing mark: showing an interstitial, a reset and a reward move it,
 * and showInterstitial() measures from it.
 */
#include "services/AdManager.h"

#include <sstream>

#include "engine/Engine.h"
#include "engine/Catalogue.h"
#include "engine/Log.h"
#include "engine/Wake.h"
#include "services/MyUtility.h"
#include "state/Settings.h"

namespace kel {
namespace {

constexpr int kScreenWidth = 720;  // the design frame's width
const char* const kNoAdText =
    N_("広告の取得に失敗しました\n時間をおいて再度お試し下さい\n(広告取得には通信が必要です)");

// Zero without an engine. Due times keep the double; now() narrows it to match lastInterTime.
double nowD() {
    Engine* eng = Engine::tryGet();
    return eng ? eng->time() : 0.0;
}
float now() { return static_cast<float>(nowD()); }

// The stream's default format drops trailing zeros, so 10 is logged as "10" where std::to_string
// would give "10.000000".
std::string decimal(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

}  // namespace

void AdManager::describe(Fields& f) {
    f.add("rewordGetFlg", rewordGetFlg);
    f.add("rewordErrorFlg", rewordErrorFlg);
    f.add("lastInterTime", lastInterTime);
    f.add("interstitialsShown", interstitialsShown);
}

void AdManager::Init() {
    const Settings& s = settings();
    // The identifiers must be in place before LoadAds(), because the requests pass them on when
    // they create the ads.
    APPID = s.adAppId;
    ID_BANNER = s.adBannerId;
    ID_INTER = s.adInterstitialId;
    ID_MOVIE = s.adRewardedId;
    // The outcome of start-up is of no interest: loads go ahead regardless.
    ads::network().initialize([] {});
    LoadAds();
    // The first interstitial can only come after a full interval of play.
    lastInterTime = now();
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

void AdManager::Update() {
    // Local copies: a handler may replace the very object being polled.
    if (auto b = bannerView) b->poll();
    if (auto i = interstitial) i->poll();
    if (auto r = rewardedAd) r->poll();

    double t = nowD();
    // Due entries are moved out before any of them runs. A request may fail and call Invoke(),
    // which appends to delayed_; doing that inside erase_if would change the vector while it is
    // being walked.
    std::vector<Delayed> due;
    std::erase_if(delayed_, [&](const Delayed& d) {
        if (d.due > t) return false;
        due.push_back(d);
        return true;
    });
    for (const Delayed& d : delayed_) wake::at(d.due);
    for (const Delayed& d : due) {
        // Operations are matched by name, so a new name given to Invoke() needs its own branch
        // here. An unknown one is noticed only when it comes due.
        if (d.name == "RequestInterstitial")
            RequestInterstitial();
        else if (d.name == "CreateAndLoadRewardedAd")
            CreateAndLoadRewardedAd();
        else
            log::error("AdManager: no operation named " + d.name + " to invoke");
    }
}

// Called at 100 s with a delay of 30, this stores a due time of 130. The first Update() at or
// after that moment runs the operation once and drops the entry.
void AdManager::Invoke(const std::string& name, float seconds) {
    delayed_.push_back({nowD() + seconds, name});
    wake::at(nowD() + seconds);
}

void AdManager::LoadAds() {
    RequestBanner();
    RequestInterstitial();
    CreateAndLoadRewardedAd();
}

void AdManager::RequestBanner() {
    ads::AdSize size = ads::AdSize::anchoredAdaptive(kScreenWidth);
    bannerView = ads::network().createBanner(ID_BANNER, size, ads::AdPosition::Bottom);
    // The handlers are attached before load(), so an outcome reported during that call is not
    // lost. The other two requests keep the same order.
    bannerView->onAdLoaded = [this] { HandleOnAdLoaded(); };
    bannerView->onAdFailedToLoad = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
    bannerView->onAdOpened = [this] { HandleOnAdOpened(); };
    bannerView->onAdClosed = [this] { HandleOnAdClosed(); };
    bannerView->load(ads::AdRequest{});
    // Shown before it has loaded: the network fills the slot when it can.
    bannerView->show();
}

void AdManager::RequestInterstitial() {
    // Replaces the previous ad, if there was one. Until the new one has loaded, showInterstitial()
    // finds nothing to show and returns false.
    interstitial = ads::network().createInterstitial(ID_INTER);
    ads::AdRequest request;
    interstitial->onAdFailedToLoad = [this](const std::string& m) { Inter_HandleOnAdFailedToLoad(m); };
    interstitial->onAdOpened = [this] { Inter_HandleOnAdOpened(); };
    interstitial->onAdClosed = [this] { Inter_HandleOnAdClosed(); };
    interstitial->load(request);
}

void AdManager::CreateAndLoadRewardedAd() {
    rewardedAd = ads::network().createRewarded(ID_MOVIE);
    rewardedAd->onAdLoaded = [this] { HandleRewardedAdLoaded(); };
    rewardedAd->onAdFailedToLoad = [this](const std::string& m) { HandleRewardedAdFailedToLoad(m); };
    rewardedAd->onAdOpening = [this] { HandleRewardedAdOpening(); };
    rewardedAd->onAdFailedToShow = [this](const std::string& m) { HandleRewardedAdFailedToShow(m); };
    rewardedAd->onUserEarnedReward = [this](double a, const std::string& t) { HandleUserEarnedReward(a, t); };
    rewardedAd->onAdClosed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->load(ads::AdRequest{});
}

bool AdManager::showInterstitial() {
    // The comparison is strict: with the mark at 10 s, an ask at exactly 250 s is still refused
    // and one just after it passes.
    if (!(now() > lastInterTime + INTERTIME_INTERVAL)) return false;
    if (developmentHost) {
        // The interval restarts as if an ad had run, but the result is false because nothing
        // covers the screen, and the counter stays as it is.
        lastInterTime = now();
        log::debug("Show Interstitial");
        return false;
    }
    if (interstitial && interstitial->isLoaded()) {
        lastInterTime = now();
        interstitial->show();
        ++interstitialsShown;
        return true;
    }
    // Nothing loaded: the pacing mark stays, so the next ask tries again.
    return false;
}

void AdManager::playRewordMovie() {
    if (developmentHost) {
        log::debug("Show MovieReword");
        // Takes the same path as a real reward, so the game scene sees rewordGetFlg in both cases.
        getReword();
        return;
    }
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    // No reload from here: a failed load already retries by itself.
    if (MyUtility* u = MyUtility::Instance()) u->ShowMessageDialog(kNoAdText);
}

// The mark is set in the future: a reward at 500 s moves it to 680, so the next interstitial has
// to wait until after 920.
void AdManager::getReword() {
    rewordGetFlg = true;
    // A player who just watched a whole ad is spared the next interstitial for a while.
    lastInterTime = now() + kRewardPostpone;
}

void AdManager::resetInterstitialTime() { lastInterTime = now(); }

// A positive value lengthens the wait and a negative one shortens it: with 60 the next
// interstitial is 300 s away, with -200 it is 40 s away.
void AdManager::resetInterstitialTime(int addIntervalTime) {
    lastInterTime = now() + static_cast<float>(addIntervalTime);
}

void AdManager::showBanner() {
    if (bannerView) bannerView->show();
}

void AdManager::hideBanner() {
    if (bannerView) bannerView->hide();
}

// ------------------------------------------------------------ banner events

void AdManager::HandleOnAdLoaded() { log::debug("HandleAdLoaded event received"); }

void AdManager::HandleOnAdFailedToLoad(const std::string& message) {
    // The banner is not asked for again while the game runs.
    log::debug("HandleFailedToReceiveAd event received with message: " + message);
}

void AdManager::HandleOnAdOpened() { log::debug("HandleAdOpened event received"); }

void AdManager::HandleOnAdClosed() { log::debug("HandleAdClosed event received"); }

// ------------------------------------------------------ interstitial events

void AdManager::Inter_HandleOnAdFailedToLoad(const std::string&) {
    // One failure queues one attempt, and a further failure queues the next, so the attempts
    // continue until a load succeeds.
    Invoke("RequestInterstitial", kReloadDelay);
}

void AdManager::Inter_HandleOnAdOpened() {}

void AdManager::Inter_HandleOnAdClosed() { RequestInterstitial(); }

// ---------------------------------------------------------- rewarded events

void AdManager::HandleRewardedAdLoaded() { log::debug("HandleRewardedAdLoaded event received"); }

void AdManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    log::debug("HandleRewardedAdFailedToLoad event received with message: " + message);
    Invoke("CreateAndLoadRewardedAd", kReloadDelay);
}

void AdManager::HandleRewardedAdOpening() { log::debug("HandleRewardedAdOpening event received"); }

void AdManager::HandleRewardedAdFailedToShow(const std::string& message) {
    log::debug("HandleRewardedAdFailedToShow event received with message: " + message);
    // The same ad stays; the game scene tells the player.
    rewordErrorFlg = true;
}

// The amount and type are only logged; whatever their values, the reward counts as one.
void AdManager::HandleUserEarnedReward(double amount, const std::string& type) {
    log::debug("HandleRewardedAdRewarded event received for " + decimal(amount) + " " + type);
    getReword();
}

// Closing grants nothing by itself. An ad closed before the reward event simply gets replaced by a
// new one.
void AdManager::HandleRewardedAdClosed() {
    log::debug("HandleRewardedAdClosed event received");
    CreateAndLoadRewardedAd();
}

}  // namespace kel
