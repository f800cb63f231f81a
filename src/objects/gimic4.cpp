/*
 * Lets a pole swap one item with the inventory and keeps the scene's _eventCounter in step with
 * it. Start finds the scene and inventory objects by name, and pushGimic4 uses both on a tap: an
 * occupied pole hands its item back, an empty one takes the selected item. The right item adds one
 * when placed and subtracts it when returned, so nowNo and the counter must change together. The
 * controller hears of either change but is asked to check the poles after a placement only.
 */
#include "objects/gimic4.h"

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "objects/StateField.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {

// The look of a pole holding an item; empty for an item no pole takes.
const char* poleSprite(ITEM_NO item) {
    switch (item) {
        case ITEM_TSUMAYOUJI:
            return "Images/map_16_05";
        case ITEM_ENPITSU:
            return "Images/map_16_06";
        case ITEM_OHASHI:
            return "Images/map_16_04";
        case ITEM_DESK_FOOT:
            return "Images/map_16_03";
        default:
            return "";
    }
}

}  // namespace

void gimic4::describe(Fields& f) {
    f.add("nowNo", nowNo);
    f.add("okNo", okNo);
    f.add("gimic4controller", gimic4controller);
    f.state("gameMain", [this] { return objects::refName(gameMain); });
    f.state("itemPanel", [this] { return objects::refName(itemPanel); });
}

void gimic4::methods(Methods& m) {
    m.add("pushGimic4", [this](const CallArg& a) { pushGimic4(a.asBool(false)); });
}

GameSceneManager* gimic4::scene() const {
    return gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
}

ItemController* gimic4::inventory() const {
    return itemPanel ? itemPanel->getComponent<ItemController>() : nullptr;
}

void gimic4::Start() {
    World* world = World::current();
    gameMain = ObjRef(world ? world->find("GameMain") : nullptr);
    itemPanel = ObjRef(world ? world->find("ItemPanel") : nullptr);
    if (*poleSprite(okNo) == '\0')
        log::error("gimic4 on \"" + gameObject()->name() + "\": okNo " + std::to_string(int(okNo)) +
                   " is no pole item; this pole can never count");
    // An unsolved device starts with empty poles; a solved one keeps the
    // template's look, which shows each pole with its own item.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CheckEvSwitch(EVSW_ITEM_DRIVER) == NON)
        if (auto* sr = gameObject()->getComponent<SpriteRenderer>()) sr->enabled = false;
}

void gimic4::pushGimic4() { pushGimic4(false); }

void gimic4::pushGimic4(bool drop) {
    GameManager* gm = GameManager::Instance();
    GameSceneManager* gsm = scene();
    ItemController* ic = inventory();
    if (!gm || !gsm || !ic) return;
    // Once EVSW_ITEM_DRIVER is set the poles no longer move, and either lock above zero also drops
    // the tap before anything changes.
    if (gm->CheckEvSwitch(EVSW_ITEM_DRIVER) != NON || gsm->_gameLock > 0 || gsm->_eventLock > 0) return;
    auto* sr = gameObject()->getComponent<SpriteRenderer>();

    EscapeObjManager* controller =
        gimic4controller ? gimic4controller->getComponent<EscapeObjManager>() : nullptr;
    if (nowNo != ITEM_NON) {
        if (drop) return;
        if (sr) sr->enabled = false;
        // Has to run while nowNo still names the held item: with okNo ITEM_ENPITSU, returning
        // ITEM_ENPITSU takes the counter from 1 to 0, while returning ITEM_OHASHI leaves it alone.
        if (nowNo == okNo) gsm->_eventCounter -= 1;
        ic->addItemGimic4(nowNo);
        if (controller) controller->poleGaveBack(nowNo);
        nowNo = ITEM_NON;
        return;
    }

    ITEM_NO item = ic->nowSelectingItem();
    const char* look = poleSprite(item);
    // An item that fits no pole ends here, before the sound and before it leaves the inventory.
    if (*look == '\0') return;
    gsm->playSound("switch");
    ic->removeItem(item);
    if (sr) {
        sr->sprite = look;
        sr->enabled = true;
    }
    nowNo = item;
    if (nowNo == okNo) gsm->_eventCounter += 1;
    // Comes after nowNo and the counter are updated, so the check runs with this pole's item
    // already counted.
    if (controller) {
        controller->poleTook(item);
        controller->clearCheckGimic4();
    }
    else
        log::error("gimic4 on \"" + gameObject()->name() + "\": no controller to check the poles");
}

}  // namespace kel
