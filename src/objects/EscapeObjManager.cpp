#include "objects/EscapeObjManager.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "inventory/ItemController.h"
#include "objects/StateField.h"
#include "scene/EventContainer.h"
#include "scene/GameSceneManager.h"
#include "scene/SceneData.h"
#include "state/GameManager.h"

namespace kel {
namespace {

using E = EscapeObjManager;

// The reward of a solved device, timed from the step before.
constexpr float kRewardFlashAfter = 0.5f;
constexpr float kRewardOpenAfter = 1.5f;
constexpr float kRewardItemAfter = 0.8f;

using objects::refName;

}  // namespace

std::optional<int> EscapeObjManager::objIdFromName(const std::string& s) {
    auto v = enumFromName<OBJ_ID>(s);
    if (!v || !content().object(*v)) return std::nullopt;
    return v;
}

std::string EscapeObjManager::objIdName(int value) { return enumName<OBJ_ID>(value); }

void EscapeObjManager::describe(Fields& f) {
    f.state("gameMain", [this] { return refName(gameMain); });
    f.state("itemPanel", [this] { return refName(itemPanel); });
    f.add("items_bk", items_bk);
    f.state("eventSwitch1", [this] { return Json(eventSwitch1); });
    f.state("eventSwitch2", [this] { return Json(eventSwitch2); });
    f.state("touchEnable", [this] { return Json(touchEnable); });
    // A number the lists do not know is an error of the template, named by
    // the loader with its file and object, not an object that silently
    // never answers.
    f.custom(
        "_objId",
        [this](const Json& j, LoadContext&, std::string& err) {
            std::optional<int> v;
            if (j.is_string())
                v = objIdFromName(j.get<std::string>());
            else if (j.is_number_integer() && content().object(j.get<int>()))
                v = j.get<int>();
            if (!v) {
                err = j.dump() + " names no escape object of the content lists";
                return false;
            }
            _objId = static_cast<OBJ_ID>(*v);
            return true;
        },
        [this] { return Json(static_cast<int>(_objId)); });
}

void EscapeObjManager::methods(Methods& m) {
    m.add("clickEscapeObj", [this](const CallArg&) { clickEscapeObj(); });
    m.add("resetEventSwitch2", [this](const CallArg&) { resetEventSwitch2(); });
}

// ------------------------------------------------------------ helpers

GameSceneManager* EscapeObjManager::scene() const {
    return gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
}

ItemController* EscapeObjManager::inventory() const {
    return itemPanel ? itemPanel->getComponent<ItemController>() : nullptr;
}

void EscapeObjManager::setSpriteShown(bool on) {
    if (SpriteRenderer* sr = gameObject()->getComponent<SpriteRenderer>()) sr->enabled = on;
}

void EscapeObjManager::setSprite(const std::string& path) {
    SpriteRenderer* sr = gameObject()->getComponent<SpriteRenderer>();
    if (!sr) {
        log::error("EscapeObjManager: " + objIdName(_objId) + " has no sprite to show " + path);
        return;
    }
    sr->sprite = path;
    sr->enabled = true;
}

// ------------------------------------------------------------ creation

void EscapeObjManager::Start() {
    World* world = World::current();
    gameMain = ObjRef(world ? world->find("GameMain") : nullptr);
    if (!content().object(_objId))
        log::error("EscapeObjManager on \"" + gameObject()->name() + "\": _objId " +
                   std::to_string(int(_objId)) + " names no escape object; left as created");

    if (!checkSetEventAndInit()) {
        // Gone at once: not drawn and not tappable for the rest of this frame
        // either, and never part of the area's list.
        gameObject()->setActive(false);
        if (world) world->destroy(gameObject());
        return;
    }

    if (GameSceneManager* gsm = scene()) {
        ObjRef me(gameObject());
        auto& list = gsm->_objectList;
        if (std::find(list.begin(), list.end(), me) == list.end()) list.push_back(me);
    }
    itemPanel = ObjRef(world ? world->find("ItemPanel") : nullptr);

    if (_objId == OBJ_GIMIC4_HIKIDASHI) {
        items_bk.clear();
        onPoles_.clear();
        if (GameManager* gm = GameManager::Instance()) {
            for (int item : gm->items) items_bk.push_back(item);
            holdPoleItems(*gm);
        }
    }
    setUpDone_ = true;
}

bool EscapeObjManager::checkSetEventAndInit() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return true;  // no progress to read: the template's look stands
    auto sw = [gm](int s) { return gm->CheckEvSwitch(s); };
    // Conditions the lists set on the object's presence come first.
    if (const ObjectEntry* entry = content().object(_objId))
        for (const auto& [s, v] : entry->shownWhile)
            if (sw(s) != v) return false;
    auto hide = [this] { setSpriteShown(false); };
    auto background = [this](const char* name) {
        if (GameSceneManager* gsm = scene()) gsm->changeBg(name);
    };
    auto queue = [this](const std::vector<EventContainer>& script) {
        GameSceneManager* gsm = scene();
        if (!gsm) {
            log::error("EscapeObjManager: no GameSceneManager on \"GameMain\"; script of " +
                       objIdName(_objId) + " dropped");
            return;
        }
        for (const EventContainer& e : script) gsm->_eventList.push_back(e);
    };

    switch (_objId) {
        case OBJ_ZOUKIN:
            if (sw(EVSW_ITEM_ZOUKIN) != NON) setSprite("Images/map_01_02");
            return true;
        case OBJ_SYOKUJI:
            if (sw(EVSW_ITEM_SYOKUJI) != SET)
                hide();
            else if (sw(EVSW_ITEM_OMOCHI) == NON)
                setSprite("Images/map_01_11");
            return true;
        case OBJ_JYAGUCHI:
        case OBJ_JYAGUCHI_ZOOM:
            if (sw(EVSW_ITEM_JYAGUCHI) != SET) hide();
            return true;
        case OBJ_TETSUGOUSHI:
            if (sw(EVSW_ITEM_TETUGOUSHI) != NON) hide();
            return true;
        case OBJ_TATAMI:
            return sw(EVSW_ITEM_TATAMI_KAGI) == SET;
        case OBJ_YOGORE:
            if (sw(EVSW_ITEM_ZOUKIN_WET) == SET) hide();
            return true;
        case OBJ_SHOKUJIGUCHI:
            if (!(sw(EVSW_LANCH_TIME) != NON && sw(EVSW_ITEM_SYOKUJI) == NON)) hide();
            return true;
        case OBJ_YOGORE_ZOOM:
            if (sw(EVSW_ITEM_ZOUKIN_WET) != SET) background("map_04_02");
            return true;
        case OBJ_HARI:
            return sw(EVSW_ITEM_KAGIZUME) == NON;
        case OBJ_SYOKUJI_DESK:
            if (sw(EVSW_ITEM_SYOKUJI) != SET) {
                hide();
                return true;
            }
            if (GameSceneManager* gsm = scene()) {
                gsm->makeEventObj("mochiPf");
                gsm->makeEventObj("ohashiPf");
            }
            return true;
        case OBJ_TV_ZOOM:
            if (sw(EVSW_ITEM_VIDEOTAPE) != SET) hide();
            return true;
        case OBJ_TETSUGOUSHI_ZOOM:
            if (sw(EVSW_ITEM_TETUGOUSHI) != NON) background("map_14_02");
            return true;
        case OBJ_NANKINBOX:
        case OBJ_NANKIN_JYOU:
            if (sw(EVSW_ITEM_NANKIN_KAGI) == SET) hide();
            return true;
        case OBJ_HASHIGO:
            if (sw(EVSW_ITEM_HASHIGO) != SET) hide();
            return true;
        case OBJ_TETSUGOUSHI_B:
            return sw(EVSW_ITEM_TETUGOUSHI2) == NON;
        case OBJ_TSUKUE:
            if (sw(EVSW_ITEM_DESK_FOOT) != NON) setSprite("Images/map_15_05");
            return true;
        case OBJ_JYAGUCHI_B:
            if (sw(EVSW_ITEM_JYAGUCHI) != NON) hide();
            return true;
        case OBJ_JYAGUCHI_B_ZOOM:
            return sw(EVSW_ITEM_JYAGUCHI) == NON;
        case OBJ_GIMIC16_ZOOM:
            if (sw(EVSW_ITEM_NANKIN_KAGI) == NON) hide();
            return true;
        case OBJ_GIMIC_BAR_ZOOM:
            if (sw(EVSW_ITEM_VIDEOTAPE) != NON)
                setSprite("Images/map_18_02");
            else if (sw(EVSW_GIMIC_POWER_ON) == ON)
                setSprite("Images/map_18_03");
            else
                hide();
            return true;
        case OBJ_ANA:
            return sw(EVSW_ITEM_TATAMI_KAGI) != SET;
        case OBJ_SYOKUJI_ZOOM:
            return sw(EVSW_LANCH_TIME) == ON && sw(EVSW_ITEM_SYOKUJI) == NON;
        case OBJ_ENDING:
            hide();
            queue(endingScript());
            return true;
        case OBJ_OPENING:
            // Only the flag in memory: it is written with the next save of the
            // progress, like the rest of the record.
            if (gm->tyutorialFlg == 0) {
                gm->tyutorialFlg = 1;
                queue(openingScript());
            }
            return false;
        default: {
            // A thing picked up with one tap is there until its item is taken.
            const ObjectEntry* entry = content().object(_objId);
            if (entry && entry->gives)
                if (const ItemEntry* item = content().item(entry->gives)) return sw(item->sw) == NON;
            return true;
        }
    }
}

// ------------------------------------------------------------ taps

void EscapeObjManager::clickEscapeObj() {
    if (!touchEnable) return;
    GameSceneManager* gsm = scene();
    if (!gsm) {
        log::error("EscapeObjManager: no GameSceneManager on \"GameMain\"; tap on " + objIdName(_objId) +
                   " ignored");
        return;
    }
    if (gsm->_gameLock > 0) return;
    if (gsm->_eventLock > 0) return;
    // The opening and ending triggers take no tap, nor do the device views'
    // own objects, whose pieces take the taps.
    const ObjectEntry* entry = content().object(_objId);
    if (!entry || !entry->taps) return;
    respond();
}

void EscapeObjManager::respond() {
    // The lists' answers first; the others live beside the views they belong
    // to, and an object that has none ignores the tap.
    if (respondFromList()) return;
    if (respondFirstCell()) return;
    respondNeighbourCell();
}

bool EscapeObjManager::respondFromList() {
    const ObjectEntry* entry = content().object(_objId);
    if (!entry) return false;
    // A way is taken whatever is selected, and also while the object is not
    // drawn (the meal's desk before the meal is on it, the window once its
    // bars are out).
    if (entry->leadsTo >= 0) {
        if (entry->deep)
            goDeepTo(static_cast<AREA_NO>(entry->leadsTo));
        else
            goTo(static_cast<AREA_NO>(entry->leadsTo));
        return true;
    }
    // Picked up and gone: the item first, then its switch.
    if (entry->gives) {
        const ItemEntry* item = content().item(entry->gives);
        if (!item) return false;
        take(static_cast<ITEM_NO>(item->no));
        setSwitch(item->sw, GET);
        destroySelf();
        return true;
    }
    return false;
}

void EscapeObjManager::resetEventSwitch2() { eventSwitch2 = 0; }

void EscapeObjManager::createTran(AREA_NO area_no) {
    if (GameSceneManager* gsm = scene())
        gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN, area_no));
}

void EscapeObjManager::createTranFade(AREA_NO area_no) {
    if (GameSceneManager* gsm = scene())
        gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE, area_no));
}

void EscapeObjManager::createTranFadeDeep(AREA_NO area_no) {
    if (GameSceneManager* gsm = scene())
        gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE_DEEP, area_no));
}

// ------------------------------------------------------------ devices

void EscapeObjManager::playReward(std::function<void()> changeLook, int rewardSwitch, ITEM_NO rewardItem) {
    GameSceneManager* gsm = scene();
    if (!gsm) return;
    gsm->onLockWithGrayBtn();
    // Bound to this object: the scene lock keeps every way out of the view
    // shut while the reward runs, so the controller outlives it.
    GameObject* self = gameObject();
    Engine::get().timers().delay(self, kRewardFlashAfter, [this, self, changeLook, rewardSwitch, rewardItem] {
        if (GameSceneManager* g = scene()) g->itemSetEffect();
        Engine::get().timers().delay(
            self, kRewardOpenAfter, [this, self, changeLook, rewardSwitch, rewardItem] {
                if (GameSceneManager* g = scene()) g->playSound("open");
                changeLook();
                Engine::get().timers().delay(self, kRewardItemAfter, [this, rewardSwitch, rewardItem] {
                    if (GameManager* gm = GameManager::Instance()) gm->SetEvSwitch(rewardSwitch, GET);
                    if (ItemController* ic = inventory()) ic->getItem(rewardItem);
                    if (GameSceneManager* g = scene()) g->unLock();
                });
            });
    });
}

void EscapeObjManager::clearCheckGimic4() {
    GameManager* gm = GameManager::Instance();
    GameSceneManager* gsm = scene();
    if (!gm || !gsm) return;
    if (gm->CheckEvSwitch(EVSW_ITEM_ZOUKIN_WET) != SET || gsm->_eventCounter != 4) return;
    playReward([this] { setSprite("Images/map_16_08"); }, EVSW_ITEM_DRIVER, ITEM_DRIVER);
}

void EscapeObjManager::clearCheckGimic16() {
    GameManager* gm = GameManager::Instance();
    GameSceneManager* gsm = scene();
    if (!gm || !gsm) return;
    if (gm->CheckEvSwitch(EVSW_ITEM_VIDEOTAPE) != SET || gsm->_eventCounter != 10) return;
    playReward([this] { setSpriteShown(true); }, EVSW_ITEM_NANKIN_KAGI, ITEM_NANKIN_KAGI);
}

void EscapeObjManager::clearCheckGimicBar() {
    GameSceneManager* gsm = scene();
    if (!gsm || gsm->_eventCounter != 4) return;
    playReward([this] { setSprite("Images/map_18_02"); }, EVSW_ITEM_VIDEOTAPE, ITEM_VIDEOTAPE);
}

// ------------------------------------------------------------ the drawer's restore

void EscapeObjManager::OnDestroy() {
    // Set-up never ran (the object went within its first frame): items_bk was
    // never filled, and "giving it back" would empty the inventory.
    if (_objId != OBJ_GIMIC4_HIKIDASHI || !setUpDone_) return;
    GameManager* gm = GameManager::Instance();
    if (gm) gm->itemsToSave = nullptr;
    if (!gm || gm->CheckEvSwitch(EVSW_ITEM_DRIVER) != NON) return;
    giveBackPoleItems(*gm);
}

void EscapeObjManager::poleTook(int item) { onPoles_.push_back(item); }

void EscapeObjManager::poleGaveBack(int item) { std::erase(onPoles_, item); }

std::vector<int> EscapeObjManager::carriedWithPoles(const GameManager& gm) const {
    auto has = [](const std::vector<int>& list, int item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    std::vector<int> out;
    for (int item : items_bk)
        if (has(gm.items, item) || has(onPoles_, item)) out.push_back(item);
    for (int item : gm.items)
        if (!has(out, item)) out.push_back(item);
    return out;
}

void EscapeObjManager::giveBackPoleItems(GameManager& gm) {
    // Not the list as it was at entry: broom and string combined here must
    // come back as the broom with its string.
    gm.items = carriedWithPoles(gm);
    if (ItemController* ic = inventory()) ic->refreshItemController();
    // Saved here, not left to the next save: whatever destroys the drawer
    // (a cut, a fade, the back button, quitting) has saved already or saves
    // nothing, so without this the list on the store would lack the items
    // that were on the poles. The area saved by the transition is written
    // again unchanged.
    gm.SaveGameData();
}

void EscapeObjManager::holdPoleItems(GameManager& gm) {
    // While the view is up the items on the poles are out of the list in
    // memory only. Anything that saves meanwhile (a combination in the item
    // window, a switch, the transition that leaves the view) would write that
    // shorter list, and a kill before the drawer's restore would lose the
    // items for good. So every save writes the list the restore will give
    // back, which is what a player who left the view now would carry, until
    // the device is solved (then the items stay on the poles for good).
    ObjRef me(gameObject());
    gm.itemsToSave = [this, me, &gm]() -> const std::vector<int>* {
        if (!me || gm.CheckEvSwitch(EVSW_ITEM_DRIVER) != NON) return nullptr;
        carried_ = carriedWithPoles(gm);
        return &carried_;
    };
}

}  // namespace kel
