// The four services: found and initialised once, duplicates reported, the
// manager scene loaded once, and everything kept across scene changes.
#include <functional>

#include "engine/Builtins.h"
#include "services/AdManager.h"
#include "services/MyEscapeAdManager.h"
#include "services/MyUtility.h"
#include "state/ManagerSceneAutoLoader.h"
#include "state/Settings.h"
#include "state/StateTestSupport.h"

namespace kel::testing {
namespace {

// Goes through World::current(), so an engine has to be alive when this is called.
int countObjectsWith(const std::function<bool(GameObject*)>& pred) {
    int n = 0;
    World::current()->forEachObject([&](GameObject* o) { n += pred(o) ? 1 : 0; });
    return n;
}

TEST_F(StateTest, InstanceInitialisesOnceAndSearchesAgainOnceDestroyed) {
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_TRUE(logged("GameManager is nothing"));

    // Set to something other than 60 first, so the check below shows that initialising the service
    // changed it.
    eng->setTargetFrameRate(30);
    ManagerSceneAutoLoader::LoadManagerScene();
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->isInitialized());
    EXPECT_EQ(eng->targetFrameRate(), 60);
    EXPECT_EQ(gm->gameObject()->scene()->name(), "DontDestroyOnLoad");

    // The progress is read once, at the first look-up, however often it is asked for.
    const int readsAfterInit = store->reads;
    EXPECT_GT(readsAfterInit, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(store->reads, readsAfterInit);

    eng->world().destroy(gm->gameObject());
    frames(1);
    // The log still holds the same message from the look-up at the top of the test; without this
    // the last check would pass on the old line.
    log::clear();
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_TRUE(logged("GameManager is nothing"));
}

TEST_F(StateTest, ARestartInTheSameProcessFindsTheNewServices) {
    ManagerSceneAutoLoader::LoadManagerScene();
    GameManager* first = GameManager::Instance();
    ASSERT_NE(first, nullptr);
    // Copied out as a number because `first` dangles once the engine is gone. Ids are compared
    // rather than pointers, since the new object may land at the old address.
    const uint64_t firstId = first->gameObject()->id();
    first->nowAreaNo = AREA_TV;
    first->SaveGameData();

    // Just the engine is replaced. The store set in SetUp() stays in place, which is what carries
    // the saved area over to the second GameManager.
    eng.reset();
    eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
    ManagerSceneAutoLoader::LoadManagerScene();
    GameManager* second = GameManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->gameObject()->id(), firstId);
    EXPECT_EQ(second->nowAreaNo, AREA_TV);  // its own Init ran and read the store
    EXPECT_FALSE(logged(" is duplicated"));
}

TEST_F(StateTest, ADuplicateIsReportedAndTheFirstStaysInUse) {
    struct Case {
        const char* type;
        std::function<Component*()> instance;
    };
    // The casts give the lambdas one return type, as each Instance() returns a pointer to its own
    // class.
    const Case cases[] = {
        {"GameManager", [] { return static_cast<Component*>(GameManager::Instance()); }},
        {"AdManager", [] { return static_cast<Component*>(AdManager::Instance()); }},
        {"MyEscapeAdManager", [] { return static_cast<Component*>(MyEscapeAdManager::Instance()); }},
        {"MyUtility", [] { return static_cast<Component*>(MyUtility::Instance()); }},
    };
    ManagerSceneAutoLoader::LoadManagerScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The first look-up must come before the duplicate is made, so that the real service is
        // already the one in use.
        Component* real = c.instance();
        ASSERT_NE(real, nullptr);
        log::clear();
        // Builds an object named Extra whose components array holds a single entry with just a
        // type, the shape a scene file uses.
        Json extra = {{"name", "Extra"}, {"components", Json::array({{{"type", c.type}}})}};
        GameObject* dup = eng->world().instantiateJson(extra, "test", nullptr, nullptr, "");
        ASSERT_NE(dup, nullptr);
        EXPECT_EQ(countLogged(std::string(c.type) + " is duplicated"), 1);
        EXPECT_EQ(c.instance(), real);
        auto* dupScript = dynamic_cast<ScriptWithInit*>(dup->components().front().get());
        ASSERT_NE(dupScript, nullptr);
        // The duplicate stays inert: it is never initialised and, as the next check shows, not
        // moved to the scene that outlives changes.
        EXPECT_FALSE(dupScript->isInitialized());
        EXPECT_NE(dup->scene()->name(), "DontDestroyOnLoad");
    }
}

TEST_F(StateTest, LoadingTheManagerSceneTwiceKeepsOneSetOfServices) {
    ManagerSceneAutoLoader::LoadManagerScene();
    ManagerSceneAutoLoader::LoadManagerScene();
    int managerScenes = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (Scene* s : eng->world().scenes()) managerScenes += s->name() == "ManagerScene";
    EXPECT_EQ(managerScenes, 1);
    EXPECT_EQ(countObjectsWith([](GameObject* o) { return o->getComponent<GameManager>() != nullptr; }), 1);
    EXPECT_FALSE(logged(" is duplicated"));
    EXPECT_FALSE(logged(" is nothing"));
}

TEST_F(StateTest, ServicesAndTheirStateSurviveSceneChanges) {
    // Start-up as the application does it: services first, then the first scene.
    ManagerSceneAutoLoader::LoadManagerScene();
    ASSERT_TRUE(eng->world().loadSceneNow("StateTestRoom", LoadMode::Single));
    frames(30);
    GameManager* gm = GameManager::Instance();
    AdManager* ads = AdManager::Instance();
    MyUtility* util = MyUtility::Instance();
    MyEscapeAdManager* feed = MyEscapeAdManager::Instance();
    ASSERT_TRUE(gm && ads && util && feed);
    // Taken after the 30 frames, so any value set during start-up is already in it.
    const float interMark = ads->lastInterTime;
    gm->nowAreaNo = AREA_B_WINDOWSIDE;
    util->ShowMessageDialog("open over the change");

    for (int change = 0; change < 2; ++change) {
        eng->world().loadScene("StateTestRoom", LoadMode::Single);
        // loadScene() is queued, unlike loadSceneNow() above, so frames must run before the new
        // room is there.
        frames(2);
    }
    // The scene the services came from is unloaded by the Single load, yet the same pointers are
    // found below, because the services no longer belong to it.
    EXPECT_FALSE(eng->world().isSceneLoaded("ManagerScene"));
    EXPECT_NE(eng->world().find("RoomMarker"), nullptr);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(AdManager::Instance(), ads);
    EXPECT_EQ(MyUtility::Instance(), util);
    EXPECT_EQ(MyEscapeAdManager::Instance(), feed);
    EXPECT_EQ(gm->nowAreaNo, AREA_B_WINDOWSIDE);
    // An exact comparison on purpose: initialising the ads again would be likely to give a
    // different time.
    EXPECT_EQ(ads->lastInterTime, interMark);
    EXPECT_EQ(util->currentDialogText(), "open over the change");
    EXPECT_FALSE(logged(" is nothing"));
}

// Counts taps that get through to the world.
class TapCounter : public Component {
public:
    const char* typeName() const override { return "TapCounter"; }
    void methods(Methods& m) override {
        // Registered under the name that a handler's `method` field refers to; the two strings
        // must match for a tap to arrive here.
        m.add("hit", [this](const CallArg&) { ++hits; });
    }
    int hits = 0;
};

TEST_F(StateTest, MessageDialogsStackSwallowTapsAndCloseOneAtATime) {
    ManagerSceneAutoLoader::LoadManagerScene();
    ASSERT_TRUE(eng->world().loadSceneNow("StateTestRoom", LoadMode::Single));
    GameObject* floor = eng->world().createObject("floor");
    // Half of 1152 is 576, so the tap at height 420 further down still lands on the floor when no
    // dialog covers it.
    floor->addComponent<BoxCollider2D>()->size = {720, 1152};
    auto* trigger = floor->addComponent<TapTrigger>();
    Handler h;
    h.method = "hit";
    h.target = ObjRef(floor);
    trigger->onTap.push_back(h);
    auto* counter = floor->addComponent<TapCounter>();
    frames(1);

    MyUtility* util = MyUtility::Instance();
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(util->currentDialogText(), "");
    // The line break is part of the check: the text must come back with it intact.
    util->ShowMessageDialog("一つ目\n二行目");
    util->ShowMessageDialog("二つ目");
    frames(1);
    EXPECT_EQ(util->currentDialogText(), "二つ目");

    GameObject* ok = eng->world().find("dialogOk");
    ASSERT_NE(ok, nullptr);
    // Copied by value, because the button goes away with its dialog while the position is needed
    // for two taps.
    const Vec3 okPos = ok->position();
    GameObject* away = eng->world().createObject("away");
    away->setPosition({0, 420, 0});
    tap(away);
    EXPECT_EQ(counter->hits, 0) << "the dim layer must take taps meant for the world";

    // A plain object at the button's place, since tap() aims at an object and has to hit the same
    // spot after the first dialog has closed.
    GameObject* okSpot = eng->world().createObject("okSpot");
    okSpot->setPosition(okPos);
    tap(okSpot);
    // One tap closes the top dialog alone and uncovers the older one; the second tap closes that
    // too and leaves the text empty.
    EXPECT_EQ(util->currentDialogText(), "一つ目\n二行目");
    tap(okSpot);
    EXPECT_EQ(util->currentDialogText(), "");
    EXPECT_EQ(eng->world().find("MessageDialog"), nullptr);
    EXPECT_EQ(counter->hits, 0);
    // The same spot as the swallowed tap. That it counts now proves the earlier zero came from the
    // dialog and not from missing the floor.
    tap(away);
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(StateTest, DevelopmentHostStandInsRecordWhatADeviceWouldDo) {
    // Settings are shared by the whole process, so this returns them to the built-in defaults
    // whatever an earlier test loaded.
    loadSettings("", "");
    ManagerSceneAutoLoader::LoadManagerScene();
    frames(60);
    AdManager* ads = AdManager::Instance();
    MyUtility* util = MyUtility::Instance();
    ASSERT_TRUE(ads && util);

    // Where there is no ad network at all, the reward comes at once.
    AdManager::developmentHost = true;
    // Puts the static flag back however the test ends, so later tests don't run with it on.
    struct Restore {
        ~Restore() { AdManager::developmentHost = false; }
    } restore;
    EXPECT_FALSE(ads->showInterstitial());
    ads->playRewordMovie();
    EXPECT_TRUE(ads->rewordGetFlg);
    EXPECT_FALSE(ads->rewordErrorFlg);
    // The mark ends up 180 seconds ahead of the engine clock, for example 181 when the clock reads
    // 1, although no interstitial was shown.
    EXPECT_FLOAT_EQ(ads->lastInterTime, static_cast<float>(eng->time()) + 180.0f);
    EXPECT_EQ(ads->interstitialsShown, 0);

    util->JumpReviewPage();
    EXPECT_EQ(util->lastUrl(),
              "https://play.example-store.test/store/apps/details?id=studio.kelvarro.escape");
    util->ShareWithScreenShot("Kelvarro\n[iOS/Android] x\n");
    EXPECT_EQ(util->lastShareText(), "Kelvarro\n[iOS/Android] x\n");
    util->ShowReviewDialog();
    util->ShowReviewDialog();
    // Each call counts as a request; the second is not merged with the first.
    EXPECT_EQ(util->reviewRequests(), 2);
    EXPECT_TRUE(logged("show revie dialog"));
}

}  // namespace
}  // namespace kel::testing
