// The small steps the tap answers are made of. Each says in one word what
// the player sees or what the progress records, so that an answer reads as
// the list of things that happen, in the order they happen.
#include <utility>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {

const char* const kRollState = "Roll@jyaguchiA";
const char* const kRollStatePath = "Base Layer.Roll@jyaguchiA";

}  // namespace

GameManager* EscapeObjManager::progress() const { return GameManager::Instance(); }

int EscapeObjManager::evSwitch(int sw) const {
    GameManager* gm = progress();
    return gm ? gm->CheckEvSwitch(sw) : NON;
}

ITEM_NO EscapeObjManager::selected() {
    ItemController* ic = inventory();
    if (!ic)
        if (GameSceneManager* gsm = scene()) ic = gsm->itemController();
    return ic ? ic->nowSelectingItem() : ITEM_NON;
}

void EscapeObjManager::successEffect() {
    if (GameSceneManager* gsm = scene()) gsm->itemSetEffect();
}

void EscapeObjManager::setEffect() {
    setSpriteShown(true);
    play("set");
}

void EscapeObjManager::take(ITEM_NO item) {
    if (GameSceneManager* gsm = scene()) gsm->getItem(item);
}

void EscapeObjManager::useUp(ITEM_NO item) {
    if (ItemController* ic = inventory())
        ic->removeItem(item);
    else if (GameSceneManager* gsm = scene())
        gsm->removeItem(item);  // says why it cannot
}

void EscapeObjManager::setSwitch(int sw, int value) {
    if (GameManager* gm = progress())
        gm->SetEvSwitch(sw, value);
    else
        log::error("EscapeObjManager: no progress record; " + eventSwitchName(sw) + " not set");
}

void EscapeObjManager::play(const std::string& sound) {
    if (GameSceneManager* gsm = scene()) gsm->playSound(sound);
}

void EscapeObjManager::background(const std::string& name) {
    if (GameSceneManager* gsm = scene()) gsm->changeBg(name);
}

void EscapeObjManager::create(const std::string& templ) {
    if (GameSceneManager* gsm = scene()) gsm->makeEventObj(templ);
}

void EscapeObjManager::destroySelf() {
    // Gone from the view at once; the world lets go of it at the end of the frame.
    gameObject()->setActive(false);
    if (World* world = World::current()) world->destroy(gameObject());
}

void EscapeObjManager::goTo(AREA_NO area) { createTran(area); }

void EscapeObjManager::goDeepTo(AREA_NO area) { createTranFadeDeep(area); }

void EscapeObjManager::queue(std::vector<EventContainer> steps) {
    GameSceneManager* gsm = scene();
    if (!gsm) return;
    for (EventContainer& e : steps) gsm->_eventList.push_back(std::move(e));
}

bool EscapeObjManager::inRollState() const {
    const Animator* anim = gameObject()->getComponent<Animator>();
    return anim && anim->isInState(kRollStatePath);
}

void EscapeObjManager::startRoll() {
    Animator* anim = gameObject()->getComponent<Animator>();
    if (anim) anim->play(kRollState);
    play("jyaguchi");
    if (anim && anim->isInState(kRollStatePath)) {
        eventSwitch2 = 1;  // until the animation's end clears it
        return;
    }
    // Nothing would ever end this roll, and the handle would stay stuck for
    // the visit: say so, and count the roll as over at once.
    log::error("EscapeObjManager: " + objIdName(_objId) + " cannot play " + kRollState +
               "; the roll ends at once");
    eventSwitch2 = 0;
}

}  // namespace kel
