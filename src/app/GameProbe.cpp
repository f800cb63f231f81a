#include "app/GameProbe.h"

#include "app/Platforms.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/backend/Device.h"

#include "state/GameManager.h"
#include "scene/GameSceneManager.h"
#include "scene/TextController.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "services/MyUtility.h"
#include "services/AdManager.h"

namespace kel::app::probe {
namespace {
World& world() { return Engine::get().world(); }

GameManager* gm() { return world().findObjectOfType<GameManager>(); }
GameSceneManager* gsm() {
    GameObject* o = world().find("GameMain");
    return o ? o->getComponent<GameSceneManager>() : nullptr;
}
ItemController* inv() {
    GameObject* o = world().find("ItemPanel");
    return o ? o->getComponent<ItemController>() : world().findObjectOfType<ItemController>();
}
}  // namespace

std::optional<int> area() {
    if (auto* g = gm()) return int(g->nowAreaNo);
    return std::nullopt;
}

std::optional<std::vector<int>> switches() {
    if (auto* g = gm()) return std::vector<int>(g->eventSwitch.begin(), g->eventSwitch.end());
    return std::nullopt;
}

std::optional<std::vector<int>> items() {
    if (auto* g = gm()) return std::vector<int>(g->items.begin(), g->items.end());
    return std::nullopt;
}

std::optional<int> selectedItem() {
    if (auto* i = inv()) return int(i->nowSelectingItem());
    return std::nullopt;
}

std::optional<std::string> message() {
    if (auto* g = gsm()) {
        GameObject* panel = g->textPanel.get();
        if (!panel || !panel->activeInHierarchy()) return std::string{};
        auto* tc = panel->getComponent<TextController>();
        GameObject* t = tc ? tc->textObj.get() : nullptr;
        auto* text = t ? t->getComponent<Text>() : nullptr;
        return text ? text->text : std::string{};
    }
    return std::string{};
}

std::optional<int> counter() {
    if (auto* g = gsm()) return g->_eventCounter;
    return std::nullopt;
}

std::optional<std::string> dialogText() {
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->currentDialogText();
    return std::nullopt;
}

std::optional<std::string> lastUrl() {
    // What the device let through: a refused address never counts as opened.
    if (auto url = deviceOpenedUrl()) return url;
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->lastUrl();
    return std::nullopt;
}

std::optional<std::string> lastShare() {
    if (auto* u = world().findObjectOfType<MyUtility>()) return u->lastShareText();
    return std::nullopt;
}

bool showDialog(const std::string& text) {
    auto* u = world().findObjectOfType<MyUtility>();
    if (!u) return false;
    u->ShowMessageDialog(text);
    return true;
}

std::optional<int> interstitials() {
    if (auto* a = world().findObjectOfType<AdManager>()) return a->interstitialsShown;
    return std::nullopt;
}

bool gameBusy(std::string* why) {
    auto say = [&](const char* w) {
        if (why) *why = w;
        return true;
    };
    if (auto* g = gsm()) {
        if (g->_gameLock) return say("_gameLock");
        if (g->_eventLock) return say("_eventLock");
        if (g->_eventPlaying) return say("_eventPlaying");
        if (!g->_eventList.empty()) return say("the event queue");
        if (auto m = message(); m && !m->empty()) return say("a shown message");
    }
    if (auto* i = inv()) {
        if (i->itemLock) return say("itemLock");
        if (i->viewLock) return say("viewLock");
    }
    return false;
}

GameObject* slot(int k) {
    if (auto* i = inv())
        if (k >= 0 && k < int(i->itemBtnList.size())) return i->itemBtnList[size_t(k)].get();
    return nullptr;
}

GameObject* escapeObject(const std::string& name) {
    auto id = EscapeObjManager::objIdFromName(name);
    if (!id) return nullptr;
    GameObject* found = nullptr;
    GameObject* inactive = nullptr;
    world().forEachObject([&](GameObject* o) {
        if (found) return;
        auto* e = o->getComponent<EscapeObjManager>();
        if (!e || int(e->_objId) != *id) return;
        if (o->activeInHierarchy())
            found = o;
        else if (!inactive)
            inactive = o;
    });
    return found ? found : inactive;
}

GameObject* dialogOk() { return world().find("dialogOk"); }

Json deviceRecord() {
    Json calls = Json::array();
    for (const DeviceCall& c : deviceCalls()) {
        Json j = {{"call", c.call}, {"frame", c.frame}};
        for (const auto& [name, value] : c.args) j[name] = value;
        if (c.answer) j["answer"] = *c.answer;
        calls.push_back(std::move(j));
    }
    return calls;
}

Json dump() {
    Json d = Json::object();
    if (auto a = area()) d["area"] = *a;
    if (auto s = switches()) d["switches"] = *s;
    if (auto i = items()) d["items"] = *i;
    if (auto s = selectedItem()) d["selection"] = *s;
    if (auto m = message()) d["message"] = *m;
    if (auto t = dialogText()) d["dialog"] = *t;
    if (auto u = lastUrl()) d["url"] = *u;
    if (auto* u = world().findObjectOfType<MyUtility>()) {
        d["share"]["text"] = u->lastShareText();
        d["share"]["picture"] = u->lastSharePicture();
        d["share"]["waiting"] = u->sharing();
        d["share"]["notice"] = u->shareNoticeText();
    }
    if (auto* g = gsm()) {
        d["counts"]["_gameLock"] = g->_gameLock;
        d["counts"]["_eventLock"] = g->_eventLock;
        d["counts"]["_eventPlaying"] = g->_eventPlaying;
        d["counter"] = g->_eventCounter;
        d["queue"] = g->_eventList.size();
    }
    if (auto* i = inv()) {
        d["counts"]["itemLock"] = i->itemLock;
        d["counts"]["viewLock"] = i->viewLock;
    }
    d["device"] = deviceRecord();
    return d;
}

}  // namespace kel::app::probe
