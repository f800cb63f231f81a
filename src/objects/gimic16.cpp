/*
 * Runs one lamp of a button puzzle: a tap toggles it, tints its sprite and moves a counter kept on
 * the scene manager. The controller's win check comes last, so it sees the counter with this tap
 * included. Start looks up the scene object, without which taps do nothing.
 */
#include "objects/gimic16.h"

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "objects/EscapeObjManager.h"
#include "objects/StateField.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {
const Color kLampOff{1, 1, 1, 1};
const Color kLampOn{1, 0.3f, 0.3f, 1};
}  // namespace

void gimic16::describe(Fields& f) {
    f.add("nowRampOn", nowRampOn);
    f.add("hitFlg", hitFlg);
    f.add("gimic16controller", gimic16controller);
    f.state("gameMain", [this] { return objects::refName(gameMain); });
    f.state("itemPanel", [this] { return objects::refName(itemPanel); });
}

void gimic16::methods(Methods& m) {
    m.add("pushGimic16", [this](const CallArg&) { pushGimic16(); });
}

GameSceneManager* gimic16::scene() const {
    return gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
}

void gimic16::Start() {
    World* world = World::current();
    gameMain = ObjRef(world ? world->find("GameMain") : nullptr);
    itemPanel = ObjRef(world ? world->find("ItemPanel") : nullptr);
}

void gimic16::pushGimic16() {
    GameManager* gm = GameManager::Instance();
    GameSceneManager* gsm = scene();
    if (!gm || !gsm) return;
    // Once the key's switch has left NON the lamps stay as they are; taps are also dropped while
    // either lock count is above zero.
    if (gm->CheckEvSwitch(EVSW_ITEM_NANKIN_KAGI) != NON || gsm->_gameLock > 0 || gsm->_eventLock > 0) return;
    gsm->playSound("switch");
    nowRampOn = !nowRampOn;
    if (auto* sr = gameObject()->getComponent<SpriteRenderer>()) sr->color = nowRampOn ? kLampOn : kLampOff;
    // Marked lamps count up when lit, unmarked ones count against the pattern.
    int step = hitFlg ? 1 : -1;
    // Lighting a marked lamp adds 1, lighting an unmarked one takes 1 away; switching off reverses
    // it, so an unmarked lamp gives back -(-1) = 1.
    gsm->_eventCounter += nowRampOn ? step : -step;
    EscapeObjManager* controller =
        gimic16controller ? gimic16controller->getComponent<EscapeObjManager>() : nullptr;
    if (controller)
        controller->clearCheckGimic16();
    else
        log::error("gimic16 on \"" + gameObject()->name() + "\": no controller to check the lamps");
}

}  // namespace kel
