/*
 * Steps one bar's lamp through five colours and keeps the scene's shared _eventCounter in line
 * with whether the lamp shows hitBarColor. Start counts a bar that matches from the beginning.
 * After that an accepted press takes a matching bar out of the count, moves nowColor on and counts
 * the bar again if the new colour matches, and only then lets the controller check. The tint of
 * the bar itself is separate feedback: an accepted press darkens it and a release restores it.
 */
#include "objects/gimicbar.h"

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "objects/EscapeObjManager.h"
#include "objects/StateField.h"
#include "scene/GameSceneManager.h"
#include "state/GameManager.h"

namespace kel {
namespace {
const Color kBarUp{1, 1, 1, 1};
const Color kBarPressed{0.7f, 0.7f, 0.7f, 1};
}  // namespace

void gimicbar::describe(Fields& f) {
    f.add("gimicBarController", gimicBarController);
    f.add("gimicBarRamp", gimicBarRamp);
    f.add("hitBarColor", hitBarColor);
    f.state("nowColor", [this] { return Json(int(nowColor)); });
    f.state("gameMain", [this] { return objects::refName(gameMain); });
    f.state("itemPanel", [this] { return objects::refName(itemPanel); });
}

void gimicbar::methods(Methods& m) {
    m.add("pushGimicBar", [this](const CallArg&) { pushGimicBar(); });
    m.add("releaseGimicBar", [this](const CallArg&) { releaseGimicBar(); });
}

Color gimicbar::getBarColor(BARCOLOR c) {
    switch (c) {
        case PURPLE:
            return {0.72f, 0.7f, 0.86f, 1};
        case DEEPPURPLE:
            return {0.63f, 0.2f, 0.52f, 1};
        case PINK:
            return {0.87f, 0.48f, 0.73f, 1};
        case BLUE:
            return {0.47f, 0.65f, 0.85f, 1};
        case RED:
            return {1.0f, 0.3f, 0.3f, 1};
        default:
            return {0, 0, 0, 1};
    }
}

GameSceneManager* gimicbar::scene() const {
    return gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
}

void gimicbar::tintLamp(BARCOLOR c) {
    SpriteRenderer* sr = gimicBarRamp ? gimicBarRamp->getComponent<SpriteRenderer>() : nullptr;
    if (sr) sr->color = getBarColor(c);
}

void gimicbar::tintBar(Color c) {
    if (auto* sr = gameObject()->getComponent<SpriteRenderer>()) sr->color = c;
}

void gimicbar::Start() {
    World* world = World::current();
    gameMain = ObjRef(world ? world->find("GameMain") : nullptr);
    itemPanel = ObjRef(world ? world->find("ItemPanel") : nullptr);
    if (hitBarColor < PURPLE || hitBarColor >= MAX)
        log::error("gimicbar on \"" + gameObject()->name() + "\": hitBarColor " +
                   std::to_string(int(hitBarColor)) +
                   " is no colour a bar can show; this bar can never count");
    if (!gimicBarRamp) log::error("gimicbar on \"" + gameObject()->name() + "\": no lamp to tint");

    GameManager* gm = GameManager::Instance();
    bool solved = gm && gm->CheckEvSwitch(EVSW_ITEM_VIDEOTAPE) != NON;
    // On a solved device only the lamp takes the target colour; nowColor keeps its value, which
    // does no harm because presses no longer change the colour.
    tintLamp(solved ? hitBarColor : nowColor);
    // A bar whose target is its first colour, PURPLE by default, already matches. Counting it here
    // gives the first press its 1 to take away; without it the total would run one too low.
    if (hitBarColor == nowColor)
        if (GameSceneManager* gsm = scene()) gsm->_eventCounter += 1;
}

void gimicbar::pushGimicBar() {
    GameManager* gm = GameManager::Instance();
    GameSceneManager* gsm = scene();
    if (!gm || !gsm) return;
    // Without power the bar only clicks, locks or not.
    if (gm->CheckEvSwitch(EVSW_GIMIC_POWER_ON) != ON) {
        gsm->playSound("switch");
        return;
    }
    if (gm->CheckEvSwitch(EVSW_ITEM_VIDEOTAPE) != NON || gsm->_gameLock > 0 || gsm->_eventLock > 0) return;
    gsm->playSound("switch");
    // With target BLUE (3), the press that leaves PINK (2) adds 1 below, and the next press takes
    // that 1 away here before moving on to RED (4).
    if (nowColor == hitBarColor) gsm->_eventCounter -= 1;
    // RED is the last real colour, so it wraps round to PURPLE; adding 1 to it would give MAX,
    // which is drawn black.
    nowColor = nowColor == RED ? PURPLE : static_cast<BARCOLOR>(nowColor + 1);
    tintLamp(nowColor);
    if (nowColor == hitBarColor) gsm->_eventCounter += 1;
    EscapeObjManager* controller =
        gimicBarController ? gimicBarController->getComponent<EscapeObjManager>() : nullptr;
    if (controller)
        controller->clearCheckGimicBar();
    else
        log::error("gimicbar on \"" + gameObject()->name() + "\": no controller to check the bars");
    // Only an accepted press gets this far, so a refused one leaves the bar's tint alone.
    tintBar(kBarPressed);
}

void gimicbar::releaseGimicBar() { tintBar(kBarUp); }

}  // namespace kel
