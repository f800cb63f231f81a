#include "app/GameProbe.h"

#include "engine/Builtins.h"
#include "engine/Engine.h"

#if __has_include("state/GameManager.h")
#include "state/GameManager.h"
#define KEL_P_STATE 1
#endif
#if __has_include("scene/GameSceneManager.h") && __has_include("scene/TextController.h")
#include "scene/GameSceneManager.h"
#include "scene/TextController.h"
#define KEL_P_SCENE 1
#endif
#if __has_include("inventory/ItemController.h")
#include "inventory/ItemController.h"
#define KEL_P_INVENTORY 1
#endif
#if __has_include("objects/EscapeObjManager.h")
#include "objects/EscapeObjManager.h"
#define KEL_P_OBJECTS 1
#endif
#if __has_include("services/MyUtility.h")
#include "services/MyUtility.h"
#define KEL_P_UTILITY 1
#endif
#if __has_include("services/AdManager.h")
#include "services/AdManager.h"
#define KEL_P_ADS 1
#endif

namespace kel::app::probe {
namespace {
World& world() { return Engine::get().world(); }

#ifdef KEL_P_STATE
GameManager* gm() { return world().findObjectOfType<GameManager>(); }
#endif
#ifdef KEL_P_SCENE
GameSceneManager* gsm() {
    GameObject* o = world().find("GameMain");
    return o ? o->getComponent<GameSceneManager>() : nullptr;
}
#endif
#ifdef KEL_P_INVENTORY
ItemController* inv() {
    GameObject* o = world().find("ItemPanel");
    return o ? o->getComponent<ItemController>() : world().findObjectOfType<ItemController>();
}
#endif
}  // namespace

std::optional<int> area() {
#ifdef KEL_P_STATE
    if (auto* g = gm()) return int(g->nowAreaNo);
#endif
    return std::nullopt;
}

std::optional<std::vector<int>> switches() {
#ifdef KEL_P_STATE
    if (auto* g = gm()) return std::vector<int>(g->eventSwitch.begin(), g->eventSwitch.end());
#endif
    return std::nullopt;
}

std::optional<std::vector<int>> items() {
#ifdef KEL_P_STATE
    if (auto* g = gm()) return std::vector<int>(g->items.begin(), g->items.end());
#endif
    return std::nullopt;
}

std::optional<int> selectedItem() {
#ifdef KEL_P_INVENTORY
    if (auto* i = inv()) return int(i->nowSelectingItem());
#endif
    return std::nullopt;
}

std::optional<std::string> message() {
#ifdef KEL_P_SCENE
    if (auto* g = gsm()) {
        GameObject* panel = g->textPanel.get();
        if (!panel || !panel->activeInHierarchy()) return std::string{};
        auto* tc = panel->getComponent<TextController>();
        GameObject* t = tc ? tc->textObj.get() : nullptr;
        auto* text = t ? t->getComponent<Text>() : nullptr;
        return text ? text->text : std::string{};
    }
    return std::string{};
#endif
    return std::nullopt;
}

std::optional<int> counter() {
#ifdef KEL_P_SCENE
    if (auto* g = gsm()) return g->_eventCounter;
#endif
    return std::nullopt;
}

std::optional<std::string> dialogText() {
#ifdef KEL_P_UTILITY
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->currentDialogText();
#endif
    return std::nullopt;
}

std::optional<std::string> lastUrl() {
#ifdef KEL_P_UTILITY
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->lastUrl();
#endif
    return std::nullopt;
}

std::optional<std::string> lastShare() {
#ifdef KEL_P_UTILITY
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->lastShareText();
#endif
    return std::nullopt;
}

std::optional<int> interstitials() {
#ifdef KEL_P_ADS
    if (auto* a = world().findObjectOfType<AdManager>()) return a->interstitialsShown;
#endif
    return std::nullopt;
}

bool gameBusy(std::string* why) {
    auto say = [&](const char* w) {
        if (why) *why = w;
        return true;
    };
#ifdef KEL_P_SCENE
    if (auto* g = gsm()) {
        if (g->_gameLock) return say("_gameLock");
        if (g->_eventLock) return say("_eventLock");
        if (g->_eventPlaying) return say("_eventPlaying");
        if (!g->_eventList.empty()) return say("the event queue");
        if (auto m = message(); m && !m->empty()) return say("a shown message");
    }
#endif
#ifdef KEL_P_INVENTORY
    if (auto* i = inv()) {
        if (i->itemLock) return say("itemLock");
        if (i->viewLock) return say("viewLock");
    }
#endif
    (void)say;
    return false;
}

GameObject* slot(int k) {
#ifdef KEL_P_INVENTORY
    if (auto* i = inv())
        if (k >= 0 && k < int(i->itemBtnList.size())) return i->itemBtnList[size_t(k)].get();
#endif
    (void)k;
    return nullptr;
}

GameObject* escapeObject(const std::string& name) {
#ifdef KEL_P_OBJECTS
    auto id = EscapeObjManager::objIdFromName(name);
    if (!id) return nullptr;
    GameObject* found = nullptr;
    GameObject* inactive = nullptr;
    world().forEachObject([&](GameObject* o) {
        if (found) return;
        auto* e = o->getComponent<EscapeObjManager>();
        if (!e || int(e->_objId) != *id) return;
        if (o->activeInHierarchy()) found = o;
        else if (!inactive) inactive = o;
    });
    return found ? found : inactive;
#else
    (void)name;
    return nullptr;
#endif
}

GameObject* dialogOk() { return world().find("dialogOk"); }

Json dump() {
    Json d = Json::object();
    if (auto a = area()) d["area"] = *a;
    if (auto s = switches()) d["switches"] = *s;
    if (auto i = items()) d["items"] = *i;
    if (auto s = selectedItem()) d["selection"] = *s;
    if (auto m = message()) d["message"] = *m;
    if (auto t = dialogText()) d["dialog"] = *t;
#ifdef KEL_P_SCENE
    if (auto* g = gsm()) {
        d["counts"]["_gameLock"] = g->_gameLock;
        d["counts"]["_eventLock"] = g->_eventLock;
        d["counts"]["_eventPlaying"] = g->_eventPlaying;
        d["counter"] = g->_eventCounter;
        d["queue"] = g->_eventList.size();
    }
#endif
#ifdef KEL_P_INVENTORY
    if (auto* i = inv()) {
        d["counts"]["itemLock"] = i->itemLock;
        d["counts"]["viewLock"] = i->viewLock;
    }
#endif
    return d;
}

}  // namespace kel::app::probe
