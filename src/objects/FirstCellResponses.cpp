// What the things of the first cell do when tapped: both halves of the cell
// and every close view reached from them.
#include "engine/Catalogue.h"
#include "engine/Log.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "scene/EventContainer.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {

using E = EscapeObjManager;
using Ev = EventContainer;

}  // namespace

bool EscapeObjManager::respondFirstCell() {
    switch (_objId) {
        case OBJ_ZOUKIN:
            // The nail stays where the rag hung.
            if (evSwitch(EVSW_ITEM_ZOUKIN) != NON) return true;
            setSprite("Images/map_01_02");
            setSwitch(EVSW_ITEM_ZOUKIN, GET);
            take(ITEM_ZOUKIN);
            return true;

        case OBJ_NOTE_ZOOM:
            play("page");
            background("map_07_02");
            destroySelf();
            return true;

        case OBJ_FUTON_ZOOM:
            play("huton");
            background("map_09_02");
            destroySelf();
            // Turned back on every visit, but the stick lies there only once.
            if (evSwitch(EVSW_ITEM_KINOBOU) == NON) create("kinobouPf");
            return true;

        case OBJ_TANKU_FUTA:
            // The lid is back on with every visit: one tap lifts it, the next looks in.
            if (eventSwitch1 == 0) {
                eventSwitch1 = 1;
                setSpriteShown(false);
                play("open");
            } else {
                goTo(AREA_TOIRE_TANK);
            }
            return true;

        case OBJ_SYOKUJI_DESK:
            if (selected() != ITEM_SYOKUJI) return true;
            setEffect();
            useUp(ITEM_SYOKUJI);
            setSwitch(EVSW_ITEM_SYOKUJI, SET);
            create("mochiPf");
            create("ohashiPf");
            return true;

        case OBJ_TV_ZOOM:
            if (selected() != ITEM_VIDEOTAPE) return true;
            setEffect();
            useUp(ITEM_VIDEOTAPE);
            setSwitch(EVSW_ITEM_VIDEOTAPE, SET);
            return true;

        case OBJ_YOGORE_ZOOM:
            if (selected() != ITEM_ZOUKIN_WET) return true;
            successEffect();
            useUp(ITEM_ZOUKIN_WET);
            setSwitch(EVSW_ITEM_ZOUKIN_WET, SET);
            background("map_04_01");
            return true;

        case OBJ_WATOR:
            if (selected() != ITEM_ZOUKIN) return true;
            // The rag is only wetted: a flash without the success sound.
            if (GameSceneManager* gsm = scene()) gsm->flash();
            useUp(ITEM_ZOUKIN);
            setSwitch(EVSW_ITEM_ZOUKIN, SET);
            take(ITEM_ZOUKIN_WET);
            setSwitch(EVSW_ITEM_ZOUKIN_WET, GET);
            return true;

        case OBJ_ANA:
            if (selected() != ITEM_TATAMI_KAGI) {
                queue({Ev::message(N_("何かを引っかけられそうな穴だ"))});
                return true;
            }
            successEffect();
            useUp(ITEM_TATAMI_KAGI);
            setSwitch(EVSW_ITEM_TATAMI_KAGI, SET);
            create("tatamiPf");
            destroySelf();
            return true;

        case OBJ_TETSUGOUSHI_ZOOM:
            if (evSwitch(EVSW_ITEM_TETUGOUSHI) != NON) {
                goDeepTo(AREA_GARDEN_WALLSIDE);
                return true;
            }
            if (selected() != ITEM_DRIVER) return true;
            // The screwdriver stays in hand: the neighbour cell's bars need it too.
            successEffect();
            queue({Ev::changeBg("map_14_02"), Ev::wait(0.8f), Ev::eventSwitch(EVSW_ITEM_TETUGOUSHI, GET),
                   Ev::withInt(Ev::EVENT_GETITEM, ITEM_TETUGOUSHI)});
            return true;

        case OBJ_HARI: {
            // Noticed, whatever the player tries; the hints go on from here.
            setSwitch(EVSW_CHECK_KAGITUME, ON);
            ITEM_NO item = selected();
            if (item == ITEM_HOUKI_HIMO_OMOCHI) {
                successEffect();
                queue({Ev::wait(0.8f), Ev::withInt(Ev::EVENT_REMOVEITEM, ITEM_HOUKI_HIMO_OMOCHI),
                       Ev::eventSwitch(EVSW_ITEM_HOUKI_HIMO_OMOCHI, SET),
                       Ev::eventSwitch(EVSW_ITEM_KAGIZUME, GET),
                       Ev::withInt(Ev::EVENT_GETITEM, ITEM_KAGIZUME)});
                destroySelf();
            } else if (item == ITEM_HOUKI_HIMO) {
                queue({Ev::message(N_("これだけじゃ釣り上がらないな"))});
            } else if (item == ITEM_HIMO) {
                queue({Ev::message(N_("ヒモだけじゃ取れないな")), Ev::message(N_("何か道具を組み合わせてみるか"))});
            } else {
                queue({Ev::message(N_("床に何か落ちている")), Ev::message(N_("手が届かないな"))});
            }
            return true;
        }

        case OBJ_JYAGUCHI_ZOOM:
            rollFirstCellFaucet();
            return true;

        default:
            return false;
    }
}

void EscapeObjManager::rollFirstCellFaucet() {
    if (evSwitch(EVSW_ITEM_JYAGUCHI) != SET || eventSwitch2 != 0) {
        if (selected() == ITEM_JYAGUCHI) {
            setEffect();
            useUp(ITEM_JYAGUCHI);
            setSwitch(EVSW_ITEM_JYAGUCHI, SET);
        }
        if (eventSwitch2 == 1) log::debug("lock2");
        return;
    }
    if (!inRollState()) startRoll();
    // The first turn of each visit sets the water running; it runs until the view is left.
    if (eventSwitch1 == 0) {
        create("watorPf");
        eventSwitch1 = 1;
    }
}

}  // namespace kel
