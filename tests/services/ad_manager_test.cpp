// The ad front against the desktop network stand-in: pacing of
// interstitials, the reward and its failures, and the retries after a load
// finds no fill. The clock only moves by stepping frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "engine/null/QueuedEvents.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"
#include "platform/ads/StandInAdNetwork.h"
#include "services/AdManager.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/Settings.h"
#include "support/WakeCheck.h"

namespace kel {
namespace {

using testing::Announced;
using testing::expectEveryChangeAnnounced;

// Compared with the whole dialog text, so the line breaks and brackets count as much as the words.
const char* const kNoAdText =
    "広告の取得に失敗しました\n時間をおいて再度お試し下さい\n(広告取得には通信が必要です)";

// Plays nothing and remembers the last pause request, which is how the card tests see whether the
// game's sound is being held.
class Speaker : public IAudio {
public:
    void play(const std::string&) override {}
    void setPaused(bool p) override { paused = p; }
    bool paused = false;
};

// The network switches and developmentHost are shared by the whole process, so they are reset both
// before and after each test. The engine holds pointers to speaker and events, so it is destroyed
// in TearDown(), while both still exist.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        ads::setNetwork(&ads::standInNetwork());
        log::clear();
        ads::standInSwitches() = {};
        AdManager::developmentHost = false;
        loadSettings("", "");
    }
    void TearDown() override {
        eng.reset();
        ads::standInSwitches() = {};
        AdManager::developmentHost = false;
    }
    /// Starts the services as the manager scene would.
    void start() {
        // When a test calls start() again, the new engine is built first and this assignment then
        // destroys the old one. The old managers are therefore gone before new ones are created
        // and looked up through Instance().
        eng = std::make_unique<Engine>(nullptr, &speaker, &events);
        registerEngineComponents();
        registerServiceComponents();
        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<AdManager>();
        managers->addComponent<MyUtility>();
        w.awakeTree(managers);
        ad = AdManager::Instance();
        util = MyUtility::Instance();
        ASSERT_TRUE(ad && util);
        eng->step();
    }
    // Rounds to the nearest whole number of frames at 60 per second, so 1.6 s is 96 steps. Without
    // the 0.5, a product that lands a hair below a whole number would lose a frame.
    void seconds(double s) {
        for (long i = 0, n = static_cast<long>(s * 60 + 0.5); i < n; ++i) eng->step();
    }
    // Narrowed to float to match the precision of the pacing mark, so that the tests can compare
    // the two for exact equality.
    float now() const { return static_cast<float>(eng->time()); }
    // Matches a part of a line, so a handler's name alone is enough. The log is cleared in SetUp()
    // and not in start(), so a test that starts twice counts the lines of both runs.
    int logCount(const std::string& text) const {
        const auto& l = log::lines();
        return static_cast<int>(std::count_if(
            l.begin(), l.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; }));
    }
    /// Steps, asking for an interstitial on each frame, until one is shown;
    /// the game clock at that frame, or -1 when none came within `limit` s.
    double firstInterstitialWithin(double limit) {
        for (long i = 0, n = static_cast<long>(limit * 60); i < n; ++i) {
            if (ad->showInterstitial()) return eng->time();
            eng->step();
        }
        return -1;
    }

    QueuedEvents events;
    Speaker speaker;
    std::unique_ptr<Engine> eng;
    AdManager* ad = nullptr;
    MyUtility* util = nullptr;
};

TEST_F(AdManagerTest, StartUpLoadsEverythingAndShowsTheBanner) {
    start();
    seconds(0.5);
    EXPECT_EQ(ad->ID_BANNER, settings().adBannerId);
    EXPECT_EQ(ad->ID_INTER, settings().adInterstitialId);
    EXPECT_EQ(ad->ID_MOVIE, settings().adRewardedId);
    ASSERT_TRUE(ad->bannerView && ad->interstitial && ad->rewardedAd);
    EXPECT_TRUE(ad->bannerView->visible());
    EXPECT_EQ(ad->bannerView->size().height, 112);
    EXPECT_EQ(1, logCount("HandleAdLoaded event received"));
    EXPECT_EQ(1, logCount("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(ad->interstitial->isLoaded());
    EXPECT_TRUE(ad->rewardedAd->isLoaded());
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_FALSE(ad->rewordErrorFlg);
    ad->hideBanner();
    EXPECT_FALSE(ad->bannerView->visible());
    ad->showBanner();
    EXPECT_TRUE(ad->bannerView->visible());
}

TEST_F(AdManagerTest, AnInterstitialComesOnlyStrictlyAfterTheInterval) {
    start();
    const float t0 = ad->lastInterTime;
    seconds(1);
    ASSERT_TRUE(ad->interstitial->isLoaded());
    EXPECT_FALSE(ad->showInterstitial()) << "loaded, but within the first 240 s";
    EXPECT_EQ(t0, ad->lastInterTime);

    EXPECT_EQ(0.0f, t0) << "noted when the service started";
    int asked = 0;
    // The small margin ends the loop when the summed frame times fall just short of 240, so that
    // rounding cannot add one more request at the mark itself.
    while (eng->time() < 240 - 1e-6) {
        asked += ad->showInterstitial() ? 1 : 0;
        eng->step();
    }
    EXPECT_EQ(0, asked);
    // The frame clock drifts a hair past 240 s; put the mark exactly 240 s back.
    ad->lastInterTime = now() - AdManager::INTERTIME_INTERVAL;
    // Makes sure that subtracting and adding the interval in float gives back the same number.
    // Otherwise the next check would not be testing the exact boundary.
    ASSERT_EQ(now(), ad->lastInterTime + AdManager::INTERTIME_INTERVAL);
    EXPECT_FALSE(ad->showInterstitial()) << "exactly at the mark is not past it";
    eng->step();
    // One frame later the time is strictly past the mark, so the ad shows, and the mark moves to
    // this moment.
    EXPECT_TRUE(ad->showInterstitial());
    EXPECT_EQ(now(), ad->lastInterTime);
    EXPECT_EQ(1, ad->interstitialsShown);

    // Closed after a while; a fresh one is loaded for the next interval.
    auto shown = ad->interstitial;
    seconds(3);
    EXPECT_NE(shown, ad->interstitial);
    EXPECT_TRUE(ad->interstitial->isLoaded());
    // The fresh ad is loaded, but the interval began again when the last one was shown a few
    // seconds ago.
    EXPECT_FALSE(ad->showInterstitial());
}

TEST_F(AdManagerTest, WhatMovesThePacingMarkBlocksForItsTime) {
    // blockedFor is the normal 240 s interval plus whatever the action adds: 60 gives 300, the
    // reward adds 180 and gives 420, and a plain reset adds nothing.
    struct Case {
        const char* name;
        std::function<void(AdManager*)> act;
        double blockedFor;
    };
    const Case cases[] = {
        {"reward", [](AdManager* a) { a->HandleUserEarnedReward(1, "Reward"); }, 420},
        {"reset by 60", [](AdManager* a) { a->resetInterstitialTime(60); }, 300},
        {"reset", [](AdManager* a) { a->resetInterstitialTime(); }, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        seconds(1);
        const double t = eng->time();
        c.act(ad);
        double shownAt = firstInterstitialWithin(c.blockedFor + 2);
        // The frame exactly at the mark is still refused, so the ad comes on the one after it. The
        // limit of one and a half frames allows for that frame and leaves half a frame for
        // rounding.
        EXPECT_GT(shownAt, t + c.blockedFor);
        EXPECT_LE(shownAt, t + c.blockedFor + 1.5 / 60);
    }
}

TEST_F(AdManagerTest, NoFillKeepsThePacingMarkAndRetriesEveryThirtySeconds) {
    ads::standInSwitches().fill = false;
    start();
    // Far enough back that pacing would allow an ad. What refuses the requests below is that
    // nothing is loaded, and a refusal must not use up the waiting time.
    ad->lastInterTime = now() - 1000;
    const float mark = ad->lastInterTime;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ad->showInterstitial());
        eng->step();
    }
    EXPECT_EQ(mark, ad->lastInterTime);

    // The hint's Yes with nothing loaded: the dialog, and no flag moves.
    ad->playRewordMovie();
    eng->step();
    EXPECT_EQ(kNoAdText, util->currentDialogText());
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_FALSE(ad->rewordErrorFlg);

    // One retry per failure: loads at start-up, +30 and +60.
    seconds(65);
    EXPECT_EQ(3, logCount("HandleRewardedAdFailedToLoad event received with message: No fill"));
    EXPECT_EQ(1, logCount("HandleFailedToReceiveAd event received with message: No fill"))
        << "the banner is not asked for again";
    EXPECT_FALSE(ad->showInterstitial());
    EXPECT_EQ(mark, ad->lastInterTime);

    // The network comes back: both are loaded by the next retry, at 90 s.
    ads::standInSwitches().fill = true;
    // About 89 s have passed since the start, just short of the retry at 90 s. Fill being back is
    // not enough by itself: both ads stay unloaded until that retry, which the next two seconds
    // include.
    seconds(24);
    EXPECT_FALSE(ad->rewardedAd->isLoaded());
    EXPECT_FALSE(ad->interstitial->isLoaded());
    seconds(2);
    EXPECT_TRUE(ad->rewardedAd->isLoaded());
    EXPECT_TRUE(ad->showInterstitial());
    EXPECT_EQ(1, ad->interstitialsShown);
}

TEST_F(AdManagerTest, AWatchedRewardedAdGrantsTheRewardThenLoadsAFreshOne) {
    start();
    seconds(0.5);
    // Kept so that the ad loaded after closing can be told from the one that was watched.
    auto watched = ad->rewardedAd;
    ad->playRewordMovie();
    EXPECT_FALSE(ad->rewordGetFlg) << "the network reports later, on the frame tick";
    seconds(0.5);
    EXPECT_TRUE(ad->rewordGetFlg);
    EXPECT_FALSE(ad->rewordErrorFlg);
    EXPECT_NE(watched, ad->rewardedAd);
    seconds(0.5);
    EXPECT_TRUE(ad->rewardedAd->isLoaded());

    const auto& l = log::lines();
    // Gives the index of a whole line, or the log's size when the line is absent. The chain
    // opening < rewarded < closed < size therefore proves both that the three lines exist and that
    // they come in this order.
    auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
    auto opening = at("HandleRewardedAdOpening event received");
    auto rewarded = at("HandleRewardedAdRewarded event received for 1 Reward");
    auto closed = at("HandleRewardedAdClosed event received");
    EXPECT_LT(opening, rewarded);
    EXPECT_LT(rewarded, closed);
    EXPECT_LT(closed, static_cast<long>(l.size()));
    EXPECT_EQ(util->currentDialogText(), "");
}

TEST_F(AdManagerTest, AFailedShowRaisesTheErrorFlagAndKeepsTheAd) {
    ads::standInSwitches().showFail = true;
    start();
    seconds(0.5);
    auto ad0 = ad->rewardedAd;
    ad->playRewordMovie();
    seconds(0.5);
    EXPECT_TRUE(ad->rewordErrorFlg);
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_EQ(1, logCount("HandleRewardedAdFailedToShow event received with message: Ad failed to show"));
    // A failed show does not use the ad up. The same object stays loaded, so the player can try
    // again without waiting for a new load.
    EXPECT_EQ(ad0, ad->rewardedAd);
    EXPECT_TRUE(ad->rewardedAd->isLoaded());
    EXPECT_EQ(util->currentDialogText(), "");

    // Once shows work again the same ad pays out.
    ads::standInSwitches().showFail = false;
    // Cleared by hand, so that the last check shows the second attempt did not raise it again.
    ad->rewordErrorFlg = false;
    ad->playRewordMovie();
    seconds(0.5);
    EXPECT_TRUE(ad->rewordGetFlg);
    EXPECT_FALSE(ad->rewordErrorFlg);
}

TEST_F(AdManagerTest, TheDevelopmentHostGrantsAtOnceAndOnlyRestartsTheInterval) {
    AdManager::developmentHost = true;
    start();
    seconds(1);
    ad->playRewordMovie();
    // No frame is stepped between the call and this check: on the development host the reward is
    // granted inside the call itself.
    EXPECT_TRUE(ad->rewordGetFlg);
    // The mark is moved into the future, so the next interstitial has to wait for the postponement
    // and then for the usual interval.
    EXPECT_EQ(now() + AdManager::kRewardPostpone, ad->lastInterTime);
    EXPECT_EQ(1, logCount("Show MovieReword"));

    // 241 s back is past the interval, so the request gets through the pacing. On this host it
    // just writes a log line and restarts the interval: it still answers false and counts no ad as
    // shown.
    ad->lastInterTime = now() - 241;
    EXPECT_FALSE(ad->showInterstitial());
    EXPECT_EQ(now(), ad->lastInterTime);
    EXPECT_EQ(1, logCount("Show Interstitial"));
    EXPECT_EQ(0, ad->interstitialsShown);
}

TEST_F(AdManagerTest, TheRetriesAfterNoFillAreAnnouncedToASleepingWindow) {
    ads::standInSwitches().fill = false;
    start();
    // Watches 65 s, long enough for the retries at 30 and 60 s. The watched text joins the number
    // of failed rewarded loads with the interstitial's address, so a retry of either kind changes
    // it.
    Announced a = expectEveryChangeAnnounced(
        *eng, 65 * 60,
        [this] {
            // The interstitial is made anew for each try.
            return std::to_string(logCount("HandleRewardedAdFailedToLoad")) + " " +
                   std::to_string(reinterpret_cast<std::uintptr_t>(ad->interstitial.get()));
        },
        "no-fill retries");
    EXPECT_GE(a.changes, 2) << "the retries at +30 and +60";
    // Of the 3900 watched frames more than 3600 must be free to sleep through, so a service that
    // asks for a frame all the time fails.
    EXPECT_GT(a.sleepable, 60 * 60) << "the wait between retries is not slept";
}

// The stand-in's cards as a player meets them, with the real countdown: the
// services kept across scenes as the manager scene keeps them, everything
// else held while a card is up.
class AdCardTest : public AdManagerTest {
protected:
    // The card time is set before the services start. The managers are then marked to survive
    // scene changes.
    void startKept(double cardSeconds) {
        ads::standInSwitches().cardSeconds = cardSeconds;
        start();
        eng->world().dontDestroyOnLoad(eng->world().find("Managers"));
        eng->step();
    }
    /// A delayed call of the game below, due in one second.
    void scheduleGameCall() {
        gameCalled = false;
        eng->timers().delay(eng->world().find("Managers"), 1.0f, [this] { gameCalled = true; });
    }
    // Sends the press and the release through the input queue, each on a frame of its own, at the
    // place where the object is drawn. Unlike a direct call to a handler, this needs the object to
    // be there and open to taps.
    void tap(GameObject* o) {
        Vec2 s = eng->worldToScreen(o->position());
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->step();
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }
    // Gives "(none)" when the card, its countdown or the text is missing, so a closed card reads
    // as one more change of text and no null pointer is followed.
    std::string countdownOf(const char* card) {
        GameObject* o = eng->world().find(card);
        GameObject* c = o ? o->findChild("countdown") : nullptr;
        return c && c->getComponent<Text>() ? c->getComponent<Text>()->text : "(none)";
    }
    bool gameCalled = false;
};

TEST_F(AdCardTest, TheBannerIsALabelledSampleInTheBottomStrip) {
    startKept(5);
    GameObject* banner = eng->world().find("AdBanner");
    ASSERT_TRUE(banner);
    EXPECT_FLOAT_EQ(banner->position().y, -520);
    EXPECT_EQ(banner->findChild("title")->getComponent<Text>()->text, "サンプル広告");
    ad->hideBanner();
    // A frame is stepped before the hidden banner is looked for, while the shown one below is
    // expected at once.
    eng->step();
    EXPECT_FALSE(eng->world().find("AdBanner"));
    ad->showBanner();
    EXPECT_TRUE(eng->world().find("AdBanner"));
}

TEST_F(AdCardTest, ARewardedCardCountsDownHoldingTheGameThenPays) {
    startKept(5);
    ad->playRewordMovie();
    eng->step();
    ASSERT_TRUE(eng->world().find("AdRewarded"));
    EXPECT_TRUE(eng->gameHeld());
    EXPECT_EQ(countdownOf("AdRewarded"), "あと5秒でヒントがもらえます");
    // Due after one second of game time. The 3.5 s under the card would be more than enough if the
    // game's timers were running.
    scheduleGameCall();
    seconds(3.5);
    // About 3.5 of the 5 s have gone, and the 1.5 s left are shown rounded up to 2. The 1.6 s
    // below take the total just past 5, when the reward is paid and the card goes.
    EXPECT_EQ(countdownOf("AdRewarded"), "あと2秒でヒントがもらえます");
    EXPECT_FALSE(gameCalled) << "the game's delayed calls wait under the card";
    EXPECT_FALSE(ad->rewordGetFlg);
    seconds(1.6);
    EXPECT_TRUE(ad->rewordGetFlg);
    EXPECT_FALSE(eng->world().find("AdRewarded"));
    EXPECT_FALSE(eng->gameHeld());
    // The delayed call still has its whole second to run after the card is gone, because none of
    // it passed while the game was held.
    seconds(1.1);
    EXPECT_TRUE(gameCalled);
    EXPECT_TRUE(ad->rewardedAd->isLoaded()) << "a fresh ad is loaded once it closed";
}

TEST_F(AdCardTest, ClosingACardEarlyForfeitsTheRewardAndEndsTheInterstitial) {
    startKept(5);
    ad->playRewordMovie();
    seconds(2);
    GameObject* card = eng->world().find("AdRewarded");
    ASSERT_TRUE(card);
    tap(card->findChild("adClose"));
    // Longer than the 3 s that were left, so a countdown still running unseen after the close
    // would have paid out by now.
    seconds(6);
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_EQ(0, logCount("HandleRewardedAdRewarded"));
    EXPECT_EQ(1, logCount("HandleRewardedAdClosed event received"));
    EXPECT_FALSE(eng->world().find("AdRewarded"));
    EXPECT_FALSE(eng->gameHeld());

    // Just a few seconds have been played, so the mark is put back past the 240 s interval to
    // allow an interstitial at once.
    ad->lastInterTime = now() - 241;
    ASSERT_TRUE(ad->showInterstitial());
    eng->step();
    card = eng->world().find("AdInterstitial");
    ASSERT_TRUE(card);
    EXPECT_EQ(countdownOf("AdInterstitial"), "あと5秒で閉じます");
    auto shown = ad->interstitial;
    tap(card->findChild("adClose"));
    eng->step();
    EXPECT_FALSE(eng->world().find("AdInterstitial"));
    EXPECT_FALSE(eng->gameHeld());
    EXPECT_NE(shown, ad->interstitial) << "a closed interstitial is replaced by a fresh one";
}

// A phone's back button leaves a full-screen ad as its close button does; it
// never quits the game under the card. The game's sound is paused while the
// card is up, and stays paused when the game returns from the background
// under it.
TEST_F(AdCardTest, TheBackKeyClosesACardNeverTheGameAndTheSoundWaitsUnderIt) {
    struct Case {
        const char* card;
        bool rewarded;
    } cases[] = {{"AdRewarded", true}, {"AdInterstitial", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        startKept(5);
        // Makes the back key ask to quit when nothing else takes it. Without this, the check that
        // the game does not quit under a card would prove nothing.
        eng->setQuitOnBack(true);
        if (c.rewarded) {
            ad->playRewordMovie();
        } else {
            ad->lastInterTime = now() - 241;
            ASSERT_TRUE(ad->showInterstitial());
        }
        seconds(1);
        ASSERT_TRUE(eng->world().find(c.card));
        EXPECT_TRUE(speaker.paused) << "the game's sound waits under the card";
        // Leaving and returning get a frame each, so the engine goes through both changes.
        // Returning would normally resume the sound, and the card has to prevent that.
        events.next.push_back({AppEvent::Background});
        eng->step();
        events.next.push_back({AppEvent::Foreground});
        eng->step();
        EXPECT_TRUE(speaker.paused) << "back from the background, the card still covers the game";

        events.next.push_back({AppEvent::Back});
        seconds(0.5);
        EXPECT_FALSE(eng->quitRequested()) << "the back key closes the card, not the game";
        EXPECT_FALSE(eng->world().find(c.card));
        EXPECT_FALSE(eng->gameHeld());
        EXPECT_FALSE(speaker.paused) << "the sound resumes once the card is gone";
        // Outlasts the 5 s card, so a late payout would show.
        seconds(6);
        EXPECT_FALSE(ad->rewordGetFlg) << "left early, the rewarded ad pays nothing";

        events.next.push_back({AppEvent::Back});
        eng->step();
        EXPECT_TRUE(eng->quitRequested()) << "with no card up the back key quits again";
        // The quit request and the held state belong to this engine, so the next case starts
        // without them.
        eng.reset();
    }
}

TEST_F(AdCardTest, WithNoCardTimeTheCardsCloseOnTheFrameTheyOpen) {
    startKept(0);
    ad->playRewordMovie();
    // This single frame has to open the card, pay the reward and close it again, leaving the game
    // free to run.
    eng->step();
    EXPECT_TRUE(ad->rewordGetFlg);
    EXPECT_FALSE(eng->world().find("AdRewarded"));
    EXPECT_FALSE(eng->gameHeld());
    ad->lastInterTime = now() - 241;
    ASSERT_TRUE(ad->showInterstitial());
    eng->step();
    EXPECT_FALSE(eng->world().find("AdInterstitial"));
    EXPECT_FALSE(eng->gameHeld());
}

// The same for the cards: the count, the payout and the closing.
TEST_F(AdCardTest, EveryChangeACardMakesByItselfIsAnnouncedToASleepingWindow) {
    startKept(3);
    struct Case {
        const char* card;
        std::function<void()> show;
    };
    const Case cases[] = {{"AdRewarded", [this] { ad->playRewordMovie(); }},
                          {"AdInterstitial", [this] {
                               // Needed because just seconds have passed since the start, far less
                               // than the interval.
                               ad->lastInterTime = now() - 241;
                               ASSERT_TRUE(ad->showInterstitial());
                           }}};
    // Each card is opened before the watching begins, so its opening is not among the counted
    // changes. The reward flag stays set after the first case, so in the second " paid" is there
    // throughout and adds no change.
    for (const Case& c : cases) {
        c.show();
        Announced a = expectEveryChangeAnnounced(
            *eng, 5 * 60, [&] { return countdownOf(c.card) + (ad->rewordGetFlg ? " paid" : ""); }, c.card);
        // Three counts and the closing (with the payout, for the rewarded one).
        EXPECT_GE(a.changes, 3) << c.card;
        // With a 3 s card, more than 90 of the 300 watched frames must be free to sleep through.
        EXPECT_GT(a.sleepable, 3 * 60 / 2) << c.card << ": the wait between counts is not slept";
        EXPECT_FALSE(eng->world().find(c.card));
    }
}

}  // namespace
}  // namespace kel
