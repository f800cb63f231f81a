/*
 * Answers questions about the running game by finding its live objects in the engine's world and
 * reading their fields. The small finders at the top return null when their object is absent, and
 * the readers turn that into an empty answer or leave a key out of the JSON. dump gathers the
 * single readers into one object, and stateDump adds the engine's scene, frame and fade and, on
 * request, the active objects. Nearly everything here only reads; showDialog is the call that asks
 * the game to do something.
 */
#include "app/GameProbe.h"

#include <cmath>

#include "app/DriveInput.h"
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
// Looked up again on each call and not kept, so no finder here holds a pointer across a scene
// change.
World& world() { return Engine::get().world(); }

GameManager* gm() { return world().findObjectOfType<GameManager>(); }
// Goes through the object named "GameMain", so it is null both when that object is missing and
// when it lacks the component.
GameSceneManager* gsm() {
    GameObject* o = world().find("GameMain");
    return o ? o->getComponent<GameSceneManager>() : nullptr;
}
// The search over the whole world runs only when there is no "ItemPanel". A panel without the
// component gives null, not a second search.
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

// Each step down from the panel to its text may be missing, and any gap reads as "". The answer is
// "" as well when the game scene is not running, so callers test for an empty text and not just
// for an empty optional.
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

// The first reason found wins, in the order tested, and why is left untouched when the answer is
// false. A part that is not running is skipped, so outside the game scene its locks cannot hold a
// script up.
bool gameBusy(std::string* why) {
    // Returns true so that each test can name its reason and leave in one statement.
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

// Null for an index outside the button list as well as for a missing inventory, so callers need no
// range check of their own.
GameObject* slot(int k) {
    if (auto* i = inv())
        if (k >= 0 && k < int(i->itemBtnList.size())) return i->itemBtnList[size_t(k)].get();
    return nullptr;
}

// Several objects may carry one id. The first active one in the walk is preferred, and the first
// inactive one is the fallback, so a hidden object can still be named. An unknown name gives null
// before any walk.
GameObject* escapeObject(const std::string& name) {
    auto id = EscapeObjManager::objIdFromName(name);
    if (!id) return nullptr;
    GameObject* found = nullptr;
    GameObject* inactive = nullptr;
    world().forEachObject([&](GameObject* o) {
        // Returning from the callback skips only this object; the walk itself goes on, so this
        // keeps the first match from being replaced.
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
        // Arguments sit beside "call" and "frame" in the same object, not under a key of their
        // own.
        for (const auto& [name, value] : c.args) j[name] = value;
        if (c.answer) j["answer"] = *c.answer;
        calls.push_back(std::move(j));
    }
    return calls;
}

// Keys of parts that are not running are left out, not written as null, so a reader must test for
// them first.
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

// Needs a non-null object. The climb starts at the object itself, so its own group counts as well
// as its ancestors'.
bool drawn(GameObject* o) {
    if (!o->activeInHierarchy()) return false;
    for (GameObject* a = o; a; a = a->parent())
        if (auto* g = a->getComponent<CanvasGroup>(); g && g->alpha <= 0.001f) return false;
    // The first kind of component present decides alone: an object with a disabled SpriteRenderer
    // is not drawn even if it also has an Image. An Image needs no picture to count, while a
    // sprite or a text must not be empty.
    if (auto* sr = o->getComponent<SpriteRenderer>()) return sr->enabled && !sr->sprite.empty() && sr->color.a > 0;
    if (auto* img = o->getComponent<Image>()) return img->enabled && img->color.a > 0;
    if (auto* tx = o->getComponent<Text>()) return tx->enabled && !tx->text.empty() && tx->color.a > 0;
    return true;  // a plain group object is drawn through its children
}

Json stateDump(Engine& eng, bool withObjects) {
    Json d = dump();
    d["scene"] = eng.world().activeSceneName();
    d["frame"] = eng.frameCount();
    d["fading"] = eng.fader().busy();
    if (!withObjects) return d;
    Json objs = Json::array();
    eng.world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        Json j;
        j["name"] = o->name();
        if (!o->templateName().empty()) j["template"] = o->templateName();
        j["active"] = true;
        j["visible"] = drawn(o);
        const Vec3 c = tapPoint(o);
        // Kept to two decimals: 12.3456 is written as 12.35.
        j["centre"] = {std::round(c.x * 100) / 100, std::round(c.y * 100) / 100};
        Json comps = Json::object();
        for (auto& comp : o->components()) {
            // Each component lists its own fields through describe, so a new component type
            // appears in the dump with no change here.
            Fields f;
            comp->describe(f);
            Json cj = Json::object();
            for (auto& e : f.entries()) cj[e.name] = e.write();
            comps[comp->typeName()] = cj;
        }
        j["components"] = comps;
        objs.push_back(j);
    });
    d["objects"] = objs;
    return d;
}

// Names and ids share one set of keys and the first to claim a key keeps it, so an id equal to an
// earlier object's name does not replace that point. Unlike the centres in stateDump, these are
// not rounded.
Json tapPoints(Engine& eng) {
    Json points = Json::object();
    eng.world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        const Vec3 p = tapPoint(o);
        if (!points.contains(o->name())) points[o->name()] = Json::array({p.x, p.y});
        if (auto* e = o->getComponent<EscapeObjManager>()) {
            const std::string id = EscapeObjManager::objIdName(int(e->_objId));
            if (!id.empty() && !points.contains(id)) points[id] = Json::array({p.x, p.y});
        }
    });
    return points;
}

}  // namespace kel::app::probe
