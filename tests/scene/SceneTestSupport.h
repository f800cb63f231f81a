// The real game scene, headless: the built assets, the progress record on a
// memory store, the ad front and device services of this host, and frames
// stepped by hand at 60 to the second. Taps go through the real input path.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "inventory/InventoryComponents.h"
#include "inventory/ItemController.h"
#include "objects/ObjectComponents.h"
#include "engine/null/MemoryStore.h"
#include "scene/GameSceneManager.h"
#include "scene/SceneComponents.h"
#include "scene/TextController.h"
#include "screens/ScreenComponents.h"
#include "services/AdManager.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/GameManager.h"
#include "state/StateComponents.h"

namespace kel::testing {

class SceneTest : public ::testing::Test {
public:
    /// The area the scene opens on; a view without objects keeps the
    /// tests about the scene itself.
    virtual int startArea() const { return AREA_TANA; }

    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        ads::setNetwork(&ads::standInNetwork());
        log::clear();
        eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
        registerEngineComponents();
        registerStateComponents();
        registerServiceComponents();
        registerInventoryComponents();
        registerSceneComponents();
        registerScreenComponents();
        registerObjectComponents();
        store = std::shared_ptr<KeyValueStore>(makeMemoryStore());
        GameManager::setStore(store);

        // The services the manager scene would hold, without the house-ad feed.
        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<GameManager>();
        managers->addComponent<AdManager>();
        managers->addComponent<MyUtility>();
        w.awakeTree(managers);
        gm = GameManager::Instance();
        ad = AdManager::Instance();
        util = MyUtility::Instance();
        ASSERT_TRUE(gm && ad && util);
        gm->nowAreaNo = static_cast<AREA_NO>(startArea());

        ASSERT_TRUE(w.loadSceneNow("GameScene", LoadMode::Single));
        GameObject* main = w.find("GameMain");
        ASSERT_NE(main, nullptr);
        gsm = main->getComponent<GameSceneManager>();
        ASSERT_NE(gsm, nullptr);
        ASSERT_TRUE(gsm->textPanel);
        tc = gsm->textPanel->getComponent<TextController>();
        ic = gsm->itemController();
        ASSERT_TRUE(tc && ic);
        eng->step();  // the first frame: every Start
    }

    void TearDown() override {
        eng.reset();
        GameManager::setStore(nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->step();
    }
    /// Steps until `done` holds (checked before each step); the number of
    /// frames it took, or -1 after `limit` frames.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            eng->step();
        }
        return -1;
    }

    void pressAt(Vec3 p) {
        Vec2 s = eng->worldToScreen(p);
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->step();
    }
    void releaseAt(Vec3 p) {
        Vec2 s = eng->worldToScreen(p);
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }
    /// Press on one frame, release on the next, as a finger does.
    void tapAt(Vec3 p) {
        pressAt(p);
        releaseAt(p);
    }
    void tap(const ObjRef& obj) {
        ASSERT_TRUE(obj) << "tapping an object that is gone";
        tapAt(obj->position());
    }
    /// Press and release within one frame, so the tap lands on exactly the
    /// next frame: for checking when something starts to accept taps.
    void quickTap(const ObjRef& obj) {
        ASSERT_TRUE(obj) << "tapping an object that is gone";
        Vec2 s = eng->worldToScreen(obj->position());
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }

    GameObject* object(const std::string& path) const { return eng->world().activeScene()->findPath(path); }
    bool interactable(const ObjRef& button) const {
        Button* b = button ? button->getComponent<Button>() : nullptr;
        return b && b->interactable;
    }
    /// Move-down, back and hint: the three buttons the scene lock greys.
    bool leaveButtonsGreyed() const {
        return !interactable(gsm->moveDownButtonObj) && !interactable(gsm->backButtonObj) &&
               !interactable(gsm->hintButtonObj);
    }
    bool leaveButtonsPressable() const {
        return interactable(gsm->moveDownButtonObj) && interactable(gsm->backButtonObj) &&
               interactable(gsm->hintButtonObj);
    }
    std::string background() const {
        auto* sr = gsm->backGounrdImageObj->getComponent<SpriteRenderer>();
        return sr ? sr->sprite : std::string{};
    }
    /// Nothing pending in the scene: what the drive script's `idle` waits for.
    bool idle() const {
        return gsm->_eventList.empty() && gsm->_gameLock == 0 && gsm->_eventLock == 0 &&
               gsm->_eventPlaying == 0 && ic->itemLock == 0 && ic->viewLock == 0 && !gsm->messageShown();
    }
    int savedArea() const { return store->loadInt("NOW_AREANO").value_or(-1); }
    /// The message on the bar, or "" while the bar is hidden.
    std::string shownMessage() const { return gsm->messageShown() ? tc->currentText() : std::string{}; }
    /// Dismisses the message on the bar once it can be dismissed.
    void dismissMessage() {
        ASSERT_GE(framesUntil([&] { return tc->mode() == 1; }), 0) << "the message never became dismissable";
        tap(tc->blackBar);
        ASSERT_GE(framesUntil([&] { return !gsm->messageShown(); }), 0) << "the message never went away";
    }
    /// Plays until idle, dismissing messages on the way.
    void playToIdle(int limit = 1200) {
        for (int n = 0; n < limit; ++n) {
            if (idle()) return;
            if (gsm->messageShown() && tc->mode() == 1)
                tap(tc->blackBar);
            else
                eng->step();
        }
        FAIL() << "the scene never became idle";
    }
    static std::string areaPicture(int area) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Images/map_%02d_01", area);
        return buf;
    }
    void queue(const std::vector<EventContainer>& steps) {
        for (const EventContainer& e : steps) gsm->_eventList.push_back(e);
    }

    std::unique_ptr<Engine> eng;
    std::shared_ptr<KeyValueStore> store;
    GameManager* gm = nullptr;
    AdManager* ad = nullptr;
    MyUtility* util = nullptr;
    GameSceneManager* gsm = nullptr;
    TextController* tc = nullptr;
    ItemController* ic = nullptr;
};

}  // namespace kel::testing
