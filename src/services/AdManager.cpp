#include "services/AdManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace kel {
namespace {
float now() {
    Engine* eng = Engine::tryGet();
    return eng ? static_cast<float>(eng->time()) : 0.0f;
}
}  // namespace

void AdManager::describe(Fields& f) {
    f.add("rewordGetFlg", rewordGetFlg);
    f.add("rewordErrorFlg", rewordErrorFlg);
    f.add("lastInterTime", lastInterTime);
    f.add("interstitialsShown", interstitialsShown);
}

void AdManager::Init() {
    // The first interstitial can only come after a full interval of play.
    lastInterTime = now();
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

bool AdManager::showInterstitial() {
    if (!(now() > lastInterTime + INTERTIME_INTERVAL)) return false;
    lastInterTime = now();
    log::debug("Show Interstitial");
    return false;
}

void AdManager::playRewordMovie() {
    log::debug("Show MovieReword");
    getReword();
}

void AdManager::getReword() {
    rewordGetFlg = true;
    // A player who just watched a whole ad is spared the next interstitial for a while.
    lastInterTime = now() + kRewardPostpone;
}

void AdManager::resetInterstitialTime() { lastInterTime = now(); }

void AdManager::resetInterstitialTime(int addIntervalTime) {
    lastInterTime = now() + static_cast<float>(addIntervalTime);
}

}  // namespace kel
