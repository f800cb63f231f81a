// What the things of the neighbour cell (with its trash can) and of the
// garden do when tapped. The device pieces answer for themselves; the
// ending view has no tap.
#include "engine/Catalogue.h"
#include "engine/Engine.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "scene/EventContainer.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {

using E = EscapeObjManager;
using Ev = EventContainer;

// Five counted rolls loosen the handle; the tap after them takes it off.
constexpr int kRollsToLoosen = 5;
constexpr float kHandleAfter = 0.7f;
constexpr float kSecondBarsAfter = 0.8f;
constexpr float kRopeAfter = 0.5f;

}  // namespace

bool EscapeObjManager::respondNeighbourCell() {
    switch (_objId) {
        case OBJ_TSUKUE:
            // The desk stays, propped up on its blocks.
            if (evSwitch(EVSW_ITEM_DESK_FOOT) != NON) return true;
            setSprite("Images/map_15_05");
            take(ITEM_DESK_FOOT);
            setSwitch(EVSW_ITEM_DESK_FOOT, GET);
            return true;

        case OBJ_JYAGUCHI_B_ZOOM:
            rollNeighbourCellFaucet();
            return true;

        case OBJ_GIMIC_BAR_ZOOM:
            // Powered once for good; after that the bars take the taps.
            if (evSwitch(EVSW_GIMIC_POWER_ON) != NON) return true;
            if (selected() != ITEM_DRIVER) return true;
            successEffect();
            setSprite("Images/map_18_03");
            setSwitch(EVSW_GIMIC_POWER_ON, ON);
            // The screwdriver is kept, but no longer in hand.
            if (ItemController* ic = inventory()) ic->unSelecting();
            return true;

        case OBJ_NANKIN_JYOU:
            openPadlockBox();
            return true;

        case OBJ_TETSUGOUSHI_B:
            if (selected() != ITEM_DRIVER) return true;
            successEffect();
            // The same item as the first bars: carrying both makes them one pair.
            queue({Ev::wait(kSecondBarsAfter), Ev::eventSwitch(EVSW_ITEM_TETUGOUSHI2, GET),
                   Ev::withInt(Ev::EVENT_GETITEM, ITEM_TETUGOUSHI)});
            destroySelf();
            return true;

        case OBJ_HASHIGO:
            if (evSwitch(EVSW_ITEM_HASHIGO) == SET) {
                queue({Ev::message(N_("やった、これで外に出れるぞ！"))});
                goDeepTo(AREA_ENDING);
            } else if (selected() == ITEM_HASHIGO) {
                successEffect();
                useUp(ITEM_HASHIGO);
                setSpriteShown(true);
                setSwitch(EVSW_ITEM_HASHIGO, SET);
            } else if (selected() == ITEM_ROPE) {
                queue({Ev::message(N_("引っかけられる所が無いな"))});
            }
            return true;

        default:
            return false;
    }
}

void EscapeObjManager::rollNeighbourCellFaucet() {
    if (eventSwitch1 < kRollsToLoosen) {
        // A tap while the handle still turns does not count.
        if (inRollState() || eventSwitch2 != 0) return;
        startRoll();
        eventSwitch1 += 1;
        return;
    }
    // Taken even while the last roll is still turning.
    successEffect();
    queue({Ev::wait(kHandleAfter), Ev::eventSwitch(EVSW_ITEM_JYAGUCHI, GET),
           Ev::withInt(Ev::EVENT_GETITEM, ITEM_JYAGUCHI)});
    destroySelf();
}

void EscapeObjManager::openPadlockBox() {
    if (evSwitch(EVSW_ITEM_NANKIN_KAGI) != SET) {
        if (selected() != ITEM_NANKIN_KAGI) {
            play("lock");
            return;
        }
        play("success");
        if (GameSceneManager* gsm = scene()) gsm->flash();
        setSpriteShown(false);
        useUp(ITEM_NANKIN_KAGI);
        setSwitch(EVSW_ITEM_NANKIN_KAGI, SET);
        return;
    }
    // Unlocked: the box is shut again on every visit and one tap opens it.
    if (eventSwitch1 != 0) return;
    eventSwitch1 = 1;
    play("open");
    background("map_19_03");
    if (evSwitch(EVSW_ITEM_ROPE) != NON) return;

    // The rope is found a moment after the lid goes up; nothing else may
    // happen meanwhile. Bound to the scene, not to the padlock, so that the
    // lock is always given back.
    GameSceneManager* gsm = scene();
    if (!gsm) return;
    gsm->onLockWithGrayBtn();
    ObjRef main = gameMain, panel = itemPanel;
    Engine::get().timers().delay(gsm->gameObject(), kRopeAfter, [main, panel] {
        if (GameManager* gm = GameManager::Instance()) gm->SetEvSwitch(EVSW_ITEM_ROPE, GET);
        GameSceneManager* g = main ? main->getComponent<GameSceneManager>() : nullptr;
        if (ItemController* ic = panel ? panel->getComponent<ItemController>() : nullptr)
            ic->getItem(ITEM_ROPE);
        else if (g)
            g->getItem(ITEM_ROPE);
        if (g) g->unLock();
    });
}

}  // namespace kel
