// Shared set-up of the escape-object tests: the real manager and game
// scenes on a headless engine, started from a progress record written into
// a memory store, with small helpers to find escape objects and tap things.
#pragma once
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "app/Session.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "engine/null/MemoryStore.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel::testing {

/// The part of the progress record a view's set-up reads.
struct Progress {
    Progress(int area, std::vector<std::pair<int, int>> switches = {}, std::vector<int> items = {},
             int tutorial = 1)
        : area(area), switches(std::move(switches)), items(std::move(items)), tutorial(tutorial) {}
    int area;
    std::vector<std::pair<int, int>> switches;  // switch, value; the rest NON
    std::vector<int> items;
    int tutorial;  // 0: a new game that has not seen the opening
};

inline std::string describe(const Progress& p) {
    std::string s = areaName(p.area);
    for (auto& [sw, v] : p.switches) s += " " + eventSwitchName(sw) + "=" + evswName(v);
    if (!p.tutorial) s += " new-game";
    return s;
}

class EscapeObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        ads::setNetwork(&ads::standInNetwork());
        log::clear();
        app::registerAllComponents();
        store = std::shared_ptr<KeyValueStore>(makeMemoryStore().release());
        GameManager::setStore(store);
        eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The game's own account of what went wrong, next to the failure.
        if (HasFailure())
            for (auto& l : log::lines()) std::cerr << "  log: " << l << "\n";
        eng.reset();
        GameManager::setStore(nullptr);
    }

public:
    /// Writes the progress into the store as a saved game would hold it.
    void save(const Progress& p) {
        std::vector<int32_t> sw(EVSW_MAX, NON);
        for (auto& [s, v] : p.switches) sw[size_t(s)] = v;
        store->saveInt("NOW_AREANO", p.area);
        store->saveInt("NEWGAME_FLG", p.tutorial);
        store->saveInt("FIRST_FLG", 1);
        store->saveIntList("EVENTSWITCH", sw);
        store->saveIntList("ITEMS", std::vector<int32_t>(p.items.begin(), p.items.end()));
    }

    /// Starts the game scene on that progress and lets every object of the
    /// view finish its set-up.
    void enter(const Progress& p) {
        save(p);
        ASSERT_TRUE(eng->world().loadSceneNow("ManagerScene", LoadMode::Additive));
        ASSERT_TRUE(eng->world().loadSceneNow("GameScene", LoadMode::Single));
        frames(4);
    }

    /// Up to the frame where the view's objects have run their own set-up,
    /// but before the event player has taken anything from the queue.
    void enterBeforeThePlayer(const Progress& p) {
        save(p);
        ASSERT_TRUE(eng->world().loadSceneNow("ManagerScene", LoadMode::Additive));
        ASSERT_TRUE(eng->world().loadSceneNow("GameScene", LoadMode::Single));
        eng->step();               // the scene's start creates the view's objects
        eng->world().runStarts();  // their set-up
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->step();
    }
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }

    GameManager* gm() { return GameManager::Instance(); }
    GameSceneManager* gsm() {
        GameObject* o = eng->world().find("GameMain");
        return o ? o->getComponent<GameSceneManager>() : nullptr;
    }
    ItemController* inv() {
        GameObject* o = eng->world().find("ItemPanel");
        return o ? o->getComponent<ItemController>() : nullptr;
    }

    /// The live escape object with that id (not one already on its way out).
    GameObject* obj(int id) {
        GameObject* found = nullptr;
        eng->world().forEachObject([&](GameObject* o) {
            if (found || o->destroyPending() || !o->activeInHierarchy()) return;
            if (auto* e = o->getComponent<EscapeObjManager>(); e && int(e->_objId) == id) found = o;
        });
        return found;
    }
    /// The first live object made from a template, or by name.
    GameObject* named(const std::string& name) {
        GameObject* found = nullptr;
        eng->world().forEachObject([&](GameObject* o) {
            if (found || o->destroyPending() || !o->activeInHierarchy()) return;
            if (o->name() == name || o->templateName() == name) found = o;
        });
        return found;
    }

    static bool drawn(GameObject* o) {
        auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr;
        return o && o->activeInHierarchy() && sr && sr->enabled && !sr->sprite.empty();
    }
    static std::string spriteOf(GameObject* o) {
        auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr;
        return sr ? sr->sprite : std::string{};
    }
    std::string background() {
        GameSceneManager* g = gsm();
        return g && g->backGounrdImageObj ? spriteOf(g->backGounrdImageObj.get()) : std::string{};
    }

    std::vector<int> storedItems() {
        auto v = store->loadIntList("ITEMS");
        return v ? std::vector<int>(v->begin(), v->end()) : std::vector<int>{};
    }

    /// A press and a release on the centre of the object's tap area.
    void tap(GameObject* o) {
        ASSERT_NE(o, nullptr);
        Vec3 p = o->position();
        if (auto* c = o->getComponent<BoxCollider2D>()) {
            p.x += c->offset.x;
            p.y += c->offset.y;
        }
        Vec2 s = eng->worldToScreen(p);
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->step();
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }
    /// Selects inventory slot K as the player does.
    void select(int slot) {
        ItemController* ic = inv();
        ASSERT_NE(ic, nullptr);
        ASSERT_LT(slot, int(ic->itemBtnList.size()));
        tap(ic->itemBtnList[size_t(slot)].get());
    }

    std::shared_ptr<KeyValueStore> store;
    std::unique_ptr<Engine> eng;
};

}  // namespace kel::testing
