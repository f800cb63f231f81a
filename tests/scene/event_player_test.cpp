// The event player, the message bar and the scene lock, on the real game
// scene: one step a frame, holding on waits and shown messages, greying the
// buttons that leave the view while the scene is busy.
#include <algorithm>

#include "scene/SceneData.h"
#include "scene/SceneTestSupport.h"

namespace kel::testing {
namespace {

using E = EventContainer;

class EventPlayerTest : public SceneTest {};

TEST_F(EventPlayerTest, MessagesShowOneAfterAnotherWithTheButtonsGreyedThroughout) {
    // Taps by frame after the message appeared (60 to the second). The bar
    // fades in for 0.5 s and waits 0.3 s more: 0.8 s is the first tap that counts.
    struct Tap {
        int frame;
        bool dismisses;
    };
    const std::vector<std::string> texts = {"一つ目", "二つ目\n改行つき", "三つ目"};
    const std::vector<std::vector<Tap>> taps = {
        {{30, false}, {47, false}, {48, true}},
        {{54, true}},
        {{47, false}, {54, true}},
    };
    for (auto& t : texts) gsm->showTextMessage(t);
    ASSERT_TRUE(leaveButtonsPressable());

    for (size_t i = 0; i < texts.size(); ++i) {
        // Each message step plays on the frame after the previous bar is gone,
        // 0.5 s after the tap that dismissed it.
        ASSERT_EQ(1, framesUntil([&] { return gsm->messageShown(); })) << "message " << i;
        EXPECT_EQ(texts[i], shownMessage());
        EXPECT_TRUE(leaveButtonsGreyed());
        EXPECT_EQ(texts.size() - i - 1, gsm->_eventList.size()) << "the rest wait in the queue";

        int at = 0;
        for (const Tap& t : taps[i]) {
            SCOPED_TRACE("message " + std::to_string(i) + ", tap on frame " + std::to_string(t.frame));
            frames(t.frame - at - 1);
            quickTap(tc->blackBar);
            at = t.frame;
            EXPECT_EQ(t.dismisses, tc->mode() == 2);
            EXPECT_EQ(texts[i], shownMessage()) << "still on the bar";
            EXPECT_TRUE(leaveButtonsGreyed());
        }
        // The bar then fades out for 0.5 s.
        EXPECT_EQ(29, framesUntil([&] { return !gsm->messageShown(); }));

        bool last = i + 1 == texts.size();
        if (last)
            EXPECT_TRUE(leaveButtonsPressable()) << "the last release frees the buttons";
        else
            EXPECT_TRUE(leaveButtonsGreyed()) << "still greyed between messages " << i << " and " << i + 1;
    }
    EXPECT_TRUE(idle());
}

TEST_F(EventPlayerTest, StepsAfterAWaitPlayOnConsecutiveFramesAndTheItemWindowKeepsTheLock) {
    gm->items = {ITEM_HOUKI, ITEM_ZOUKIN};
    ic->refreshItemController();
    queue({E::wait(0.8f), E::withInt(E::EVENT_REMOVEITEM, ITEM_HOUKI), E::eventSwitch(EVSW_ITEM_ZOUKIN, SET),
           E::withInt(E::EVENT_GETITEM, ITEM_ZOUKIN_WET)});

    eng->step();  // the wait starts
    ASSERT_TRUE(gsm->touchBlocker->activeSelf());
    EXPECT_EQ(1, gsm->_eventPlaying);
    EXPECT_EQ(1, gsm->_eventLock);

    auto has = [&](int item) { return std::count(gm->items.begin(), gm->items.end(), item) > 0; };
    int removed = -1, switched = -1, gained = -1;
    for (int f = 1; f <= 80; ++f) {
        eng->step();
        if (removed < 0 && !has(ITEM_HOUKI)) removed = f;
        if (switched < 0 && gm->CheckEvSwitch(EVSW_ITEM_ZOUKIN) == SET) switched = f;
        if (gained < 0 && has(ITEM_ZOUKIN_WET)) {
            gained = f;
            // The run is over, but the window that announces the item holds the scene.
            EXPECT_EQ(0, gsm->_eventLock);
            EXPECT_TRUE(gsm->_eventList.empty());
            EXPECT_GE(gsm->_gameLock, 1);
            EXPECT_TRUE(leaveButtonsGreyed());
        }
        if (f == 46) {
            EXPECT_TRUE(gsm->touchBlocker->activeSelf()) << "the blocker stays for the whole wait";
        }
    }
    EXPECT_EQ(48, removed) << "0.8 s after the wait started";
    EXPECT_EQ(removed + 1, switched);
    EXPECT_EQ(removed + 2, gained);
    EXPECT_FALSE(gsm->touchBlocker->activeSelf());
    EXPECT_EQ(0, gsm->_eventPlaying);
    // The switch step saved at once.
    auto saved = store->loadIntList("EVENTSWITCH");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(SET, (*saved)[EVSW_ITEM_ZOUKIN]);
}

TEST_F(EventPlayerTest, LocksAreCountsAndOnlyTheLastReleaseRestoresTheButtons) {
    gsm->onLock();
    EXPECT_TRUE(leaveButtonsPressable()) << "a plain lock does not grey";
    gsm->onLockWithGrayBtn();
    EXPECT_EQ(2, gsm->_gameLock);
    EXPECT_TRUE(leaveButtonsGreyed());
    gsm->unLock();
    EXPECT_EQ(1, gsm->_gameLock);
    EXPECT_TRUE(leaveButtonsGreyed()) << "unLock at 2 leaves them greyed";

    // The player is held only by holding steps, not by the lock: a step
    // queued now still plays on the next frame.
    eng->audio().mark();
    gsm->_eventList.push_back(E::sound("select"));
    eng->step();
    EXPECT_EQ(std::vector<std::string>{"select"}, eng->audio().playedSinceMark());
    EXPECT_EQ(1, gsm->_gameLock) << "the run took and gave back its own count";

    gsm->unLock();
    EXPECT_EQ(0, gsm->_gameLock);
    EXPECT_TRUE(leaveButtonsPressable());
    gsm->unLock();  // one too many: logged, and the count stays at free
    EXPECT_EQ(0, gsm->_gameLock);
}

TEST_F(EventPlayerTest, EveryPressMakesATapRingThatNeverTakesTheTapItself) {
    // A tap area in the view that counts its taps through the hint button's handler.
    GameObject* spot = eng->world().createObject("spot");
    spot->setPosition({100, 100, 0});
    spot->addComponent<BoxCollider2D>()->size = {200, 200};
    Handler h;
    h.method = "pushHintButton";
    h.target = ObjRef(gsm->gameObject());
    spot->addComponent<TapTrigger>()->onTap.push_back(h);

    gsm->_eventList.push_back(E::wait(1.0f));
    eng->step();
    pressAt({100, 100, 0});
    auto rings = [&] {
        std::vector<GameObject*> out;
        for (auto& c : gsm->gameObject()->children())
            if (c->templateName() == "TapEffect2" && !c->destroyPending()) out.push_back(c.get());
        return out;
    };
    ASSERT_EQ(1u, rings().size()) << "a press during a wait still shows the ring";
    EXPECT_NEAR(100, rings()[0]->position().x, 0.5f);
    EXPECT_NEAR(100, rings()[0]->position().y, 0.5f);
    releaseAt({100, 100, 0});
    EXPECT_FALSE(gsm->hintPanel->activeSelf()) << "the touch blocker keeps taps from the view during a wait";

    playToIdle();
    EXPECT_TRUE(rings().empty()) << "the ring is gone after its half second";
    tapAt({100, 100, 0});
    EXPECT_TRUE(gsm->hintPanel->activeSelf()) << "the ring did not swallow the release";
    EXPECT_EQ(1u, rings().size());
}

TEST_F(EventPlayerTest, TheTutorialIgnoresTapsForThreeSecondsAndIsGoneOnceDismissed) {
    gsm->_eventList.push_back(E::make(E::EVENT_TYUTRIAL));
    eng->step();  // the step plays: 0 s
    GameObject* panel = gsm->tyutrialPanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeSelf());
    auto alpha = [&] { return panel->getComponent<CanvasGroup>()->alpha; };

    // 0.5 s of fade-in, then 2.5 s more: a tap on frame 179 is one frame short.
    frames(178);
    EXPECT_GT(gsm->_gameLock, 0);
    EXPECT_TRUE(leaveButtonsPressable()) << "the tutorial locks without greying";
    quickTap(gsm->tyutrialPanel);
    ASSERT_TRUE(gsm->tyutrialPanel);
    EXPECT_FLOAT_EQ(1.0f, alpha()) << "a tap just before 3 s is ignored";

    quickTap(gsm->tyutrialPanel);  // frame 180: 3 s
    EXPECT_LT(alpha(), 1.0f) << "fading out";
    ASSERT_EQ(29, framesUntil([&] { return !gsm->tyutrialPanel; }, 60)) << "dismissed and destroyed";
    EXPECT_EQ(0, gsm->_gameLock);
    EXPECT_TRUE(leaveButtonsPressable());

    // A second tutorial in the same visit shows nothing but still holds the scene for its time.
    gsm->_eventList.push_back(E::make(E::EVENT_TYUTRIAL));
    eng->step();
    EXPECT_GT(gsm->_gameLock, 0);
    EXPECT_EQ(179, framesUntil([&] { return gsm->_gameLock == 0; }));
}

// A reward or a failed ad that arrives while the scene is busy waits, and is
// served on the first frame that finds the scene, the queue and the item bar
// all free.
struct PendingCase {
    const char* name;
    std::function<void(SceneTest&)> hold;
    std::function<void(SceneTest&)> release;
    bool reward;  // else the failure of the ad
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class RewardPollTest : public SceneTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(RewardPollTest, IsServedOnTheFirstIdleFrame) {
    const PendingCase& c = GetParam();
    c.hold(*this);
    if (c.reward)
        ad->rewordGetFlg = true;
    else
        ad->rewordErrorFlg = true;

    frames(5);
    EXPECT_TRUE(c.reward ? ad->rewordGetFlg : ad->rewordErrorFlg) << "kept while the scene is busy";
    c.release(*this);
    ASSERT_GE(framesUntil([&] { return gsm->_gameLock == 0 && gsm->_eventLock == 0 && ic->itemLock == 0; }),
              0);
    EXPECT_TRUE(gsm->_eventList.empty());
    EXPECT_TRUE(c.reward ? ad->rewordGetFlg : ad->rewordErrorFlg)
        << "not before a frame has seen the scene free";

    eng->step();
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_FALSE(ad->rewordErrorFlg);
    if (c.reward) {
        ASSERT_EQ(1u, gsm->_eventList.size()) << "the new game's hint is queued";
        EXPECT_EQ("部屋を歩き回り、\n使える道具を探してみよう", gsm->_eventList[0].evString);
    } else {
        EXPECT_TRUE(gsm->_eventList.empty());
        EXPECT_EQ("再生エラーが発生しました\n時間をおいて再度お試し下さい", util->currentDialogText());
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, RewardPollTest,
                         ::testing::Values(PendingCase{"RewardDuringAMessage",
                                                       [](SceneTest& t) { t.gsm->showTextMessage("待て"); },
                                                       [](SceneTest& t) { t.dismissMessage(); }, true},
                                           PendingCase{"ErrorDuringAFade",
                                                       [](SceneTest& t) {
                                                           t.gsm->_eventList.push_back(
                                                               E::withInt(E::EVENT_AREATRAN_FADE, AREA_TANA));
                                                       },
                                                       [](SceneTest&) {}, false},
                                           PendingCase{"RewardWhileTheItemBarIsLocked",
                                                       [](SceneTest& t) { t.ic->ItemOnLock(); },
                                                       [](SceneTest& t) { t.ic->ItemUnLock(); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kel::testing
