/*
 * Runs the game scene as a queue of event steps, together with the changes of area those steps ask
 * for. Button handlers and other objects append to _eventList; Update takes at most one step per
 * frame and lets playEvent carry it out. Counters decide what may happen next: _eventPlaying holds
 * back the following step, while _gameLock, raised by scripts, transitions and the tutorial, must
 * return to zero before the scene counts as idle. A change of area writes the new number into
 * GameManager first, because the background and the area's objects are then looked up from there.
 */
#include "scene/GameSceneManager.h"

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Loader.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/Wake.h"
#include "inventory/ItemController.h"
#include "scene/SceneData.h"
#include "scene/TextController.h"
#include "services/AdManager.h"
#include "services/MyUtility.h"
#include "state/GameManager.h"
#include "state/Settings.h"

namespace kel {
namespace {

// Lock-out times of the transitions, and where the ending puts its two
// buttons on the ending panel (local to their parent).
constexpr float kCutLock = 0.1f;
// Time for one direction: covering and uncovering together lock the scene for 0.4 seconds.
constexpr float kFadeCover = 0.2f;
// The deep fade covers for 0.5 seconds, stays covered for kDeepHold and uncovers for 0.5, so the
// lock lasts 1.8 seconds in all.
constexpr float kDeepCover = 0.5f;
constexpr float kDeepHold = 0.8f;
constexpr float kZoomTime = 0.2f;
constexpr float kFlashTime = 0.1f;
constexpr float kTutorialFade = 0.5f;
// Counted from the end of the fade-in, so the tutorial step locks play for 0.5 + 2.5 = 3 seconds.
constexpr float kTutorialHold = 2.5f;
constexpr float kEndingPanelDelay = 1.5f;
// Counted from the moment the ending panel appears, which puts the review dialog 2.5 seconds after
// the ending starts.
constexpr float kReviewDelay = 1.0f;
constexpr Vec3 kEndingBackPos{-250, -154, 0};
constexpr Vec3 kEndingSharePos{-119, -154, 0};

// Accepts a reference whose object is unset or gone and then does nothing, so callers need no
// check of their own.
void show(const ObjRef& obj, bool on) {
    if (GameObject* o = obj.get()) o->setActive(on);
}

// A tween of a panel's group alpha; null when the panel has no group.
TweenPtr fadeGroup(GameObject* obj, float to, float duration) {
    // The group is checked only here; the two accessors below test just the object, so the
    // CanvasGroup must stay on the panel for as long as the tween runs.
    if (!obj || !obj->getComponent<CanvasGroup>()) return nullptr;
    ObjRef ref(obj);
    return tween::floatTo(
        obj, [ref] { return ref ? ref->getComponent<CanvasGroup>()->alpha : 0.0f; },
        [ref](float a) {
            if (ref) ref->getComponent<CanvasGroup>()->alpha = a;
        },
        to, duration);
}

// A tween of a UI image's colour alpha.
TweenPtr fadeImage(GameObject* obj, float to, float duration) {
    // Unlike fadeGroup this returns a tween even when there is no Image: the getter then reads 0
    // and the setter writes nothing. A caller that depends on a visible fade has to check for the
    // Image first, as fadeTransition does.
    ObjRef ref(obj);
    return tween::floatTo(
        obj,
        [ref] {
            Image* img = ref ? ref->getComponent<Image>() : nullptr;
            return img ? img->color.a : 0.0f;
        },
        [ref](float a) {
            if (Image* img = ref ? ref->getComponent<Image>() : nullptr) img->color.a = a;
        },
        to, duration);
}

// Writes the kind and only those fields that differ from their defaults, which keeps dumps short.
// A wait of half a second becomes evID 1 and evFloat 0.5, with nothing else.
Json eventToJson(const EventContainer& e) {
    Json j{{"evID", static_cast<int>(e.evID)}};
    if (e.evInt) j["evInt"] = e.evInt;
    if (e.evInt2) j["evInt2"] = e.evInt2;
    if (e.evFloat != 0) j["evFloat"] = e.evFloat;
    if (!e.evString.empty()) j["evString"] = e.evString;
    if (!e.evString2.empty()) j["evString2"] = e.evString2;
    if (e.evPoint.x != 0 || e.evPoint.y != 0) j["evPoint"] = {e.evPoint.x, e.evPoint.y};
    return j;
}

}  // namespace

// The names given here are the keys under which the scene's data fills the references, so they
// have to match that data letter for letter, odd spellings included.
void GameSceneManager::describe(Fields& f) {
    f.add("gameMainObject", gameMainObject);
    f.add("moveDownButtonObj", moveDownButtonObj);
    f.add("backButtonObj", backButtonObj);
    f.add("hintButtonObj", hintButtonObj);
    f.add("shareButtonObj", shareButtonObj);
    f.add("backGounrdImageObj", backGounrdImageObj);
    f.add("fakeBgImageObj", fakeBgImageObj);
    f.add("windowFadePanelObj", windowFadePanelObj);
    f.add("tyutrialPanel", tyutrialPanel);
    f.add("itemContloller", itemContloller);
    f.add("touchBlocker", touchBlocker);
    f.add("flashPanel", flashPanel);
    f.add("textPanel", textPanel);
    f.add("endingPanel", endingPanel);
    f.add("endingPanelTitlelogo", endingPanelTitlelogo);
    f.add("hintPanel", hintPanel);
    // The rest is run-time state: shown in dumps, refused in data.
    f.state("_eventList", [this] {
        Json out = Json::array();
        for (auto& e : _eventList) out.push_back(eventToJson(e));
        return out;
    });
    f.state("_objectList", [this] {
        Json out = Json::array();
        for (auto& r : _objectList)
            if (r) out.push_back(r->name());
        return out;
    });
    f.state("_gameLock", [this] { return Json(_gameLock); });
    f.state("_eventLock", [this] { return Json(_eventLock); });
    f.state("_eventPlaying", [this] { return Json(_eventPlaying); });
    f.state("_eventCounter", [this] { return Json(_eventCounter); });
    f.state("_noMoveSound", [this] { return Json(_noMoveSound); });
    f.state("_showTxtNo", [this] { return Json(_showTxtNo); });
    f.state("startedTime", [this] { return Json(startedTime); });
}

// Maps the names used by handlers to member functions. The three helpers differ in what they do
// with the call's argument: drop it, read it as a string or read it as an integer. Each stored
// function captures this.
void GameSceneManager::methods(Methods& m) {
    auto plain = [&](const char* name, void (GameSceneManager::*fn)()) {
        m.add(name, [this, fn](const CallArg&) { (this->*fn)(); });
    };
    auto withString = [&](const char* name, void (GameSceneManager::*fn)(const std::string&)) {
        m.add(name, [this, fn](const CallArg& a) { (this->*fn)(a.asString()); });
    };
    auto withInt = [&](const char* name, void (GameSceneManager::*fn)(int)) {
        m.add(name, [this, fn](const CallArg& a) { (this->*fn)(a.asInt()); });
    };
    // The scene's buttons and panels.
    plain("pushMoveDown", &GameSceneManager::pushMoveDown);
    plain("pushBackButton", &GameSceneManager::pushBackButton);
    plain("pushHintButton", &GameSceneManager::pushHintButton);
    plain("pushHint_Yes", &GameSceneManager::pushHint_Yes);
    plain("pushHint_No", &GameSceneManager::pushHint_No);
    plain("pushShareButton", &GameSceneManager::pushShareButton);
    plain("pushReviewButton", &GameSceneManager::pushReviewButton);
    plain("pushTyutrialPanel", &GameSceneManager::pushTyutrialPanel);
    plain("testItemBox1", &GameSceneManager::testItemBox1);
    plain("testItemBox2", &GameSceneManager::testItemBox2);
    plain("testItemBox3", &GameSceneManager::testItemBox3);
    plain("testItemBox4", &GameSceneManager::testItemBox4);
    plain("testItemBox5", &GameSceneManager::testItemBox5);
    // Operations other objects' handlers may call directly.
    plain("onLock", &GameSceneManager::onLock);
    plain("onLockWithGrayBtn", &GameSceneManager::onLockWithGrayBtn);
    plain("unLock", &GameSceneManager::unLock);
    plain("flash", &GameSceneManager::flash);
    plain("itemSetEffect", &GameSceneManager::itemSetEffect);
    plain("refreshBackGround", &GameSceneManager::refreshBackGround);
    plain("setEventObject", &GameSceneManager::setEventObject);
    plain("removeEventObject", &GameSceneManager::removeEventObject);
    plain("setHintMessage", &GameSceneManager::setHintMessage);
    withString("playSound", &GameSceneManager::playSound);
    withString("changeBg", &GameSceneManager::changeBg);
    withString("showTextMessage", &GameSceneManager::showTextMessage);
    // Added by hand because makeEventObj returns the new object and so does not fit withString,
    // which takes functions returning void.
    m.add("makeEventObj", [this](const CallArg& a) { makeEventObj(a.asString()); });
    withInt("getItem", &GameSceneManager::getItem);
    withInt("removeItem", &GameSceneManager::removeItem);
    withInt("transitionArea", &GameSceneManager::transitionArea);
    withInt("transitionAreaFade", &GameSceneManager::transitionAreaFade);
    withInt("transitionAreaFadeDeep", &GameSceneManager::transitionAreaFadeDeep);
}

void GameSceneManager::Start() {
    // The handler answers true only when it has closed an open hint panel; with the panel closed
    // or absent it answers false and changes nothing.
    escape_.start([this] {
        GameObject* p = hintPanel.get();
        if (!p || !p->activeSelf()) return false;
        pushHint_No();
        return true;
    });
    // The saved area comes back as it was left: no transition, sound or save.
    show(fakeBgImageObj, false);
    refreshBackGround();
    setEventObject();
}

void GameSceneManager::Update() {
    runEventPlayer();
    // The next step plays on the next frame, with or without input.
    if (!_eventList.empty() && _eventPlaying == 0) wake::soon();
    startedTime += Engine::get().deltaTime();
    spawnTapEffect();
    pollRewards();
}

// ---------------------------------------------------------------- player

void GameSceneManager::runEventPlayer() {
    // While a step holds _eventPlaying up, the rest of the queue stays untouched and this is tried
    // again on the next Update.
    if (_eventList.empty() || _eventPlaying != 0) return;
    // Only the first step of a script finds _eventLock at 0, so a script takes one lock however
    // many steps it has.
    if (_eventLock == 0) {
        _gameLock += 1;
        _eventLock = 1;
        // A script is one step of the game however many frames it plays
        // over: what it changes reaches the store together, when it ends.
        holdCommits(true);
    }
    // A step may append to the queue while it plays; play a copy.
    EventContainer step = _eventList.front();
    playEvent(step);
    // Removed only after it has played, so steps appended during the call stand behind it and are
    // kept. The test covers a step that emptied the queue itself.
    if (!_eventList.empty()) _eventList.erase(_eventList.begin());
    // The script ends in the frame its last step starts, unless that step appended more. Only the
    // player's own lock is returned here; a transition begun by the last step keeps its lock until
    // its animation is over.
    if (_eventList.empty()) {
        _eventLock -= 1;
        unLock();
        holdCommits(false);
    }
}

// Keeps hold and release calls in pairs: a repeated request is ignored, and the flag changes only
// when a GameManager is there to be told. If there was none at the start of a script, the release
// at its end is therefore skipped too, unless a hold was really made.
void GameSceneManager::holdCommits(bool on) {
    if (on == holdingCommits_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    holdingCommits_ = on;
    if (on)
        gm->holdCommits();
    else
        gm->releaseCommits();
}

void GameSceneManager::OnDestroy() {
    escape_.stop();
    // Gone mid-script (the game quit): the script's changes so far are no
    // moment of play at rest, so the store keeps the record from before it.
    if (!holdingCommits_) return;
    holdingCommits_ = false;
    if (GameManager* gm = GameManager::Instance()) gm->abandonCommits();
}

// Carries out one step and returns without waiting for its effect. A transition step does not
// raise _eventPlaying, so the step after it plays on the next frame, while the fade is still
// running; a script that needs the new area on screen first has to put a wait in between.
void GameSceneManager::playEvent(const EventContainer& ev) {
    using E = EventContainer;
    switch (ev.evID) {
        case E::EVENT_NON:
            break;
        case E::EVENT_WAIT: {
            show(touchBlocker, true);
            // Keeps runEventPlayer from taking the next step until the timer below lowers it
            // again. The touch blocker is up for the same span.
            _eventPlaying += 1;
            ObjRef blocker = touchBlocker;
            Engine::get().timers().delay(gameObject(), ev.evFloat, [this, blocker] {
                show(blocker, false);
                _eventPlaying -= 1;
            });
            break;
        }
        case E::EVENT_MESSAGE: {
            TextController* tc = textPanel ? textPanel->getComponent<TextController>() : nullptr;
            if (tc)
                tc->showMessage(ev.evString);
            else
                log::error("GameSceneManager: no message bar; message \"" + ev.evString + "\" dropped");
            break;
        }
        case E::EVENT_AREATRAN:
            transitionArea(ev.evInt);
            break;
        case E::EVENT_AREATRAN_FADE:
            transitionAreaFade(ev.evInt);
            break;
        case E::EVENT_AREATRAN_ZOOM:
            transitionAreaZoom(ev.evInt, ev.evPoint);
            break;
        case E::EVENT_PLAYSOUND:
            playSound(ev.evString);
            break;
        case E::EVENT_GETITEM:
            getItem(ev.evInt);
            break;
        case E::EVENT_REMOVEITEM:
            removeItem(ev.evInt);
            break;
        case E::EVENT_UNLOCK:
            unLock();
            break;
        case E::EVENT_CHANGE_BG:
            changeBg(ev.evString);
            break;
        case E::EVENT_AREATRAN_FADE_DEEP:
            transitionAreaFadeDeep(ev.evInt);
            break;
        case E::EVENT_FLASH:
            flash();
            break;
        case E::EVENT_EVENTSWITH:
            if (GameManager* gm = GameManager::Instance()) gm->SetEvSwitch(ev.evInt, ev.evInt2);
            break;
        case E::EVENT_ENDING:
            startEnding();
            break;
        case E::EVENT_TYUTRIAL:
            startTutorial();
            break;
        case E::EVENT_ENDING_BEFORE:
            hideEndingButtons();
            break;
        // Reached when a number outside the enumeration was stored as the kind. The player still
        // removes the step afterwards, so the queue does not get stuck on it.
        default:
            log::error("GameSceneManager: event step of unknown kind " + std::to_string(int(ev.evID)) +
                       " skipped");
            break;
    }
}

// Locks are counted so that their holders can overlap. For a script made of one fade the count
// goes to 1 for the script and 2 for the fade, back to 1 when the script ends and to 0 when the
// fade does. Each call needs its own unLock.
void GameSceneManager::onLock() { _gameLock += 1; }

// The buttons become pressable again when the count reaches zero, whichever holder releases last,
// so a plain unLock is the matching call.
void GameSceneManager::onLockWithGrayBtn() {
    _gameLock += 1;
    setButtonsPressable(false);
}

void GameSceneManager::unLock() {
    if (_gameLock <= 0) {
        // An extra release would leave the count below zero, which reads as
        // locked forever; keep it at free instead.
        log::error("GameSceneManager: unLock without a matching lock ignored");
        _gameLock = 0;
        return;
    }
    _gameLock -= 1;
    if (_gameLock == 0) setButtonsPressable(true);
}

// Covers the move-down, back and hint buttons only. References that are unset, or objects without
// a Button, are passed over.
void GameSceneManager::setButtonsPressable(bool on) {
    for (const ObjRef* r : {&moveDownButtonObj, &backButtonObj, &hintButtonObj})
        if (Button* b = r->get() ? (*r)->getComponent<Button>() : nullptr) b->interactable = on;
}

// Idle means no lock, no script and an inventory that is not locked either. A scene without an
// inventory can still be idle.
bool GameSceneManager::sceneIdle() const {
    if (_gameLock != 0 || _eventLock != 0) return false;
    ItemController* ic = itemController();
    return !ic || ic->itemLock == 0;
}

// Runs whatever the locks say, so a tap shows its effect during scripts and transitions too. The
// depth is set to 0 instead of being taken from the converted point.
void GameSceneManager::spawnTapEffect() {
    Engine& eng = Engine::get();
    if (!eng.input().getMouseButtonDown()) return;
    Vec3 w = eng.screenToWorld(eng.input().mousePosition());
    Vec3 at{w.x, w.y, 0};
    eng.world().instantiate("Prefabs/TapEffect2", gameObject(), &at);
}

void GameSceneManager::pollRewards() {
    // Without an ad front (a scene opened on its own) the look-up would
    // report the same absence on every frame; once is enough.
    if (noAdFront_) return;
    AdManager* ad = AdManager::Instance();
    if (!ad) {
        noAdFront_ = true;
        return;
    }
    // The flag stays up while the scene is busy, so a reward that arrives during a script is
    // delivered on the first idle frame. Lowering it before the texts are queued makes one reward
    // give one set of hints.
    if (ad->rewordGetFlg && sceneIdle()) {
        ad->rewordGetFlg = false;
        setHintMessage();
    }
    if (ad->rewordErrorFlg && sceneIdle()) {
        ad->rewordErrorFlg = false;
        if (MyUtility* u = MyUtility::Instance()) u->ShowMessageDialog(kRewardErrorText);
    }
}

// ------------------------------------------------------ small operations

void GameSceneManager::playSound(const std::string& str) {
    // Callers pass the bare name without folder or extension: "move" becomes "Sounds/move", and
    // the web build's audio adds ".wav" to that.
    std::string path = "Sounds/" + str;
    if (AudioSource* src = gameObject()->getComponent<AudioSource>())
        src->playOneShot(path);
    else
        Engine::get().audio().play(path);
}

void GameSceneManager::flash() {
    show(flashPanel, true);
    ObjRef panel = flashPanel;
    Engine::get().timers().delay(gameObject(), kFlashTime, [panel] { show(panel, false); });
}

void GameSceneManager::itemSetEffect() {
    flash();
    playSound("success");
}

// Looked up anew at each call and null when the scene has no inventory, so every caller has to
// test the result.
ItemController* GameSceneManager::itemController() const {
    return itemContloller ? itemContloller->getComponent<ItemController>() : nullptr;
}

bool GameSceneManager::messageShown() const { return textPanel && textPanel->activeSelf(); }

void GameSceneManager::getItem(int itemNo) {
    if (ItemController* ic = itemController())
        ic->getItem(static_cast<ITEM_NO>(itemNo));
    else
        log::error("GameSceneManager: no inventory; item " + std::to_string(itemNo) + " not given");
}

void GameSceneManager::removeItem(int itemNo) {
    if (ItemController* ic = itemController())
        ic->removeItem(static_cast<ITEM_NO>(itemNo));
    else
        log::error("GameSceneManager: no inventory; item " + std::to_string(itemNo) + " not removed");
}

// Takes a lock of its own on top of the script's, because the script may end long before the panel
// has finished fading in.
void GameSceneManager::startTutorial() {
    _gameLock += 1;
    GameObject* panel = tyutrialPanel.get();
    ObjRef me(gameObject());
    // Runs after the fade-in and starts the hold; the lock is returned only when that second delay
    // is over. The reference is tested first because the callback uses this.
    auto release = [this, me] {
        if (me) Engine::get().timers().delay(me.get(), kTutorialHold, [this] { unLock(); });
    };
    if (!panel) {
        // Already dismissed in this visit: keep the same lock-out, show nothing.
        Engine::get().timers().delay(gameObject(), kTutorialFade, release);
        return;
    }
    panel->setActive(true);
    if (TweenPtr t = fadeGroup(panel, 1.0f, kTutorialFade))
        t->onComplete(release);
    else
        Engine::get().timers().delay(gameObject(), kTutorialFade, release);
}

// Dismisses the panel on a tap, but not while anything is locked or a wait is running, so a tap
// during the tutorial's own lock-out has no effect.
void GameSceneManager::pushTyutrialPanel() {
    if (_gameLock != 0 || _eventPlaying != 0) return;
    GameObject* panel = tyutrialPanel.get();
    if (!panel) return;
    // The count is known to be 0 here, so setting 1 equals adding one lock; the callback below
    // returns it.
    _gameLock = 1;
    ObjRef me(gameObject()), ref(panel);
    // Destroying the panel leaves tyutrialPanel empty, which sends a later startTutorial down its
    // path without a panel.
    auto gone = [this, me, ref] {
        if (me) unLock();
        if (ref) Engine::get().world().destroy(ref.get());
    };
    if (TweenPtr t = fadeGroup(panel, 0.0f, kTutorialFade))
        t->onComplete(gone);
    else
        gone();
}

void GameSceneManager::startEnding() {
    show(endingPanelTitlelogo, true);
    playSound("ending");
    // The game is reset as the ending begins, not when the player leaves it.
    if (GameManager* gm = GameManager::Instance()) gm->resetGameData();
    Engine::get().timers().delay(gameObject(), kEndingPanelDelay, [this] {
        show(endingPanel, true);
        show(backButtonObj, true);
        show(shareButtonObj, true);
        if (backButtonObj) backButtonObj->setLocalPosition(kEndingBackPos);
        if (shareButtonObj) shareButtonObj->setLocalPosition(kEndingSharePos);
        Engine::get().timers().delay(gameObject(), kReviewDelay, [] {
            if (MyUtility* u = MyUtility::Instance()) u->ShowReviewDialog();
        });
    });
}

// Clears the screen ahead of the ending. startEnding later brings back only the back and share
// buttons, at their places on the ending panel; the others stay hidden.
void GameSceneManager::hideEndingButtons() {
    show(backButtonObj, false);
    show(shareButtonObj, false);
    show(itemContloller, false);
    show(hintButtonObj, false);
    show(moveDownButtonObj, false);
}

// ------------------------------------------------- areas and transitions

void GameSceneManager::refreshBackGround() {
    // The picture always follows the area number held by GameManager; without one the window side
    // area is shown.
    GameManager* gm = GameManager::Instance();
    int area = gm ? int(gm->nowAreaNo) : int(AREA_A_WINDOWSIDE);
    changeBgPath(areaBackgroundPath(area));
}

// Shows a picture other than the area's own. It is not remembered: the next refreshBackGround puts
// the area's picture back.
void GameSceneManager::changeBg(const std::string& bgfileName) { changeBgPath("Images/" + bgfileName); }

void GameSceneManager::changeBgPath(const std::string& path) {
    SpriteRenderer* sr = backGounrdImageObj ? backGounrdImageObj->getComponent<SpriteRenderer>() : nullptr;
    if (sr)
        sr->sprite = path;
    else
        log::error("GameSceneManager: no background sprite to show " + path);
}

// Adds the current area's objects without removing earlier ones, so a second call with no
// removeEventObject before it would create them twice.
void GameSceneManager::setEventObject() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const std::string& name : areaTemplates(gm->nowAreaNo)) makeEventObj(name);
}

// Whatever is created here is listed and so goes away with the next change of area, including
// objects a handler asked for by name. A template that cannot be instantiated gives null and is
// not listed.
GameObject* GameSceneManager::makeEventObj(const std::string& str) {
    GameObject* obj = Engine::get().world().instantiate("Prefabs/" + str, gameObject(), nullptr);
    if (obj) _objectList.push_back(ObjRef(obj));
    return obj;
}

// The list is taken over before anything is destroyed, so code that touches _objectList during a
// destroy cannot disturb the loop. Objects that are already gone are skipped.
void GameSceneManager::removeEventObject() {
    auto list = std::move(_objectList);
    _objectList.clear();
    for (const ObjRef& r : list)
        if (GameObject* o = r.get()) Engine::get().world().destroy(o);
}

// The common start of the transitions. It raises the lock, and the caller must see to exactly one
// unLock when its animation is over. The area number changes here, while the old picture and
// objects may still be on screen.
void GameSceneManager::beginTransition(int areaNo) {
    _eventCounter = 0;
    _gameLock += 1;
    if (GameManager* gm = GameManager::Instance()) gm->nowAreaNo = static_cast<AREA_NO>(areaNo);
}

// The plain cut: everything is swapped within this call. beginTransition has to come first, since
// the objects and the picture are chosen by the number it stores.
void GameSceneManager::transitionArea(int areaNo) {
    beginTransition(areaNo);
    removeEventObject();
    setEventObject();
    refreshBackGround();
    Engine::get().timers().delay(gameObject(), kCutLock, [this] { unLock(); });
    playSound("move");
    if (GameManager* gm = GameManager::Instance()) gm->SaveGameData();
}

void GameSceneManager::transitionAreaFade(int areaNo) { fadeTransition(areaNo, kFadeCover, 0, true); }

void GameSceneManager::transitionAreaFadeDeep(int areaNo) {
    fadeTransition(areaNo, kDeepCover, kDeepHold, false);
}

// Covers the screen, swaps the area behind the cover, holds if asked and uncovers. The call
// returns once the sequence is set up, so the sound, the save and the ad below start together with
// the fade and not after it.
void GameSceneManager::fadeTransition(int areaNo, float coverTime, float holdTime, bool interstitial) {
    beginTransition(areaNo);
    if (ItemController* ic = itemController()) ic->unSelecting();

    GameObject* panel = windowFadePanelObj.get();
    ObjRef me(gameObject());
    if (panel && panel->getComponent<Image>()) {
        ObjRef pref(panel);
        auto s = tween::sequence(panel);
        s->appendCallback([pref] { show(pref, true); });
        s->append(fadeImage(panel, 1.0f, coverTime));
        // Placed after the fade to full alpha, so the exchange of objects and picture happens
        // while the panel hides it.
        s->appendCallback([this, me, areaNo] {
            if (me) transitionAreaFade2(areaNo);
        });
        if (holdTime > 0) s->appendInterval(holdTime);
        s->append(fadeImage(panel, 0.0f, coverTime));
        s->appendCallback([pref] { show(pref, false); });
        s->onComplete([this, me] {
            if (me) unLock();
        });
    } else {
        log::error("GameSceneManager: no fade panel; the area is swapped at once");
        transitionAreaFade2(areaNo);
        // Locks for as long as the animated version would: 0.2 * 2 + 0 = 0.4 seconds for the plain
        // fade, 0.5 * 2 + 0.8 = 1.8 for the deep one.
        Engine::get().timers().delay(gameObject(), coverTime * 2 + holdTime, [this] { unLock(); });
    }

    // Saved before the swap is even visible: quitting mid-fade resumes in the new area.
    playSound("move");
    if (GameManager* gm = GameManager::Instance()) gm->SaveGameData();
    if (interstitial)
        if (AdManager* ad = AdManager::Instance()) ad->showInterstitial();
}

// The argument is unused: beginTransition has already stored the number that the calls below read.
void GameSceneManager::transitionAreaFade2(int) {
    removeEventObject();
    setEventObject();
    refreshBackGround();
}

// Grows the new area's picture from evPoint until it fills the place of the old one, then swaps
// the real background and objects.
void GameSceneManager::transitionAreaZoom(int areaNo, Vec2 evPoint) {
    beginTransition(areaNo);
    if (ItemController* ic = itemController()) ic->unSelecting();

    GameObject* fake = fakeBgImageObj.get();
    ObjRef me(gameObject());
    // The second background is hidden last, when the main one already has the new picture.
    auto swap = [this, me] {
        if (!me) return;
        removeEventObject();
        refreshBackGround();
        setEventObject();
        show(fakeBgImageObj, false);
    };
    if (!fake) {
        log::error("GameSceneManager: no second background; zooming without the picture");
        Engine::get().timers().delay(gameObject(), kZoomTime, [this, me, swap] {
            swap();
            if (me) unLock();
        });
        return;
    }
    if (auto* sr = fake->getComponent<SpriteRenderer>()) sr->sprite = areaBackgroundPath(areaNo);
    fake->setActive(true);
    // The growing picture ends exactly on the main background, so hiding it causes no jump;
    // without a main background it returns to where it stood.
    Vec3 home = backGounrdImageObj ? backGounrdImageObj->localPosition() : fake->localPosition();

    auto s = tween::sequence(fake);
    // The first two tweens last no time and only set the start: at evPoint, at a fifth of the
    // size. The growth and the move home then share the same 0.2 seconds.
    s->append(tween::localMove(fake, {evPoint.x, evPoint.y, 0}, 0));
    s->append(tween::scale(fake, {0.2f, 0.2f, 0}, 0));
    s->append(tween::scale(fake, {1, 1, 0}, kZoomTime));
    s->join(tween::localMove(fake, home, kZoomTime));
    s->appendCallback(swap);
    s->onComplete([this, me] {
        if (me) unLock();
    });
}

// Queues the move instead of making it, so it runs as a script with the script's lock and held
// commits. moveDownTarget picks the destination from the current area.
void GameSceneManager::pushMoveDown() {
    if (_gameLock != 0) return;
    GameManager* gm = GameManager::Instance();
    int from = gm ? int(gm->nowAreaNo) : int(AREA_A_WINDOWSIDE);
    _eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE, moveDownTarget(from)));
    if (ItemController* ic = itemController()) ic->unSelecting();
}

void GameSceneManager::pushBackButton() {
    // Stays looking pressed while the screen fades out.
    if (GameObject* b = backButtonObj.get()) {
        Image* img = b->getComponent<Image>();
        Button* btn = b->getComponent<Button>();
        if (img && btn) img->color = btn->pressedColor;
    }
    Engine::get().fader().fadeToScene("TitleScene", Color{0, 0, 0, 1}, 2.0f);
}

// ------------------------------------------------ messages, hints, buttons

void GameSceneManager::showTextMessage(const std::string& message) {
    // If no script is running, this message starts one on the next Update; otherwise it plays
    // after the steps already queued.
    _eventList.push_back(EventContainer::message(message));
}

// Queues one message step for each text chosen by the current event switches. Does nothing when
// the scene is busy, so a caller that must not lose the hint checks sceneIdle first, as
// pollRewards does.
void GameSceneManager::setHintMessage() {
    if (!sceneIdle()) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const std::string& text : hintTextsFor([gm](int sw) { return gm->CheckEvSwitch(sw); }))
        showTextMessage(text);
}

void GameSceneManager::pushHintButton() {
    show(hintPanel, true);
    playSound("jailclose");
}

// Only starts the ad. The hint itself comes later, through pollRewards, once the ad front has
// raised its reward flag.
void GameSceneManager::pushHint_Yes() {
    if (AdManager* ad = AdManager::Instance()) ad->playRewordMovie();
    show(hintPanel, false);
}

void GameSceneManager::pushHint_No() { show(hintPanel, false); }

void GameSceneManager::pushShareButton() {
    if (MyUtility* u = MyUtility::Instance()) u->ShareWithScreenShot(shareText(settings().downloadLink));
}

void GameSceneManager::pushReviewButton() {
    if (MyUtility* u = MyUtility::Instance()) u->JumpReviewPage();
}

// Replaces the whole inventory with a fixed set. The display is refreshed once, after the last
// item is in.
void GameSceneManager::testItemBox1() {
    ItemController* ic = itemController();
    if (!ic) return;
    ic->removeAllItem();
    for (ITEM_NO it : {ITEM_DRIVER, ITEM_TATAMI_KAGI, ITEM_ZOUKIN_WET, ITEM_NANKIN_KAGI, ITEM_HASHIGO})
        ic->addItem(it);
    ic->refreshItemController();
}

void GameSceneManager::testItemBox2() {
    ItemController* ic = itemController();
    if (!ic) return;
    ic->removeAllItem();
    for (ITEM_NO it : {ITEM_HOUKI_HIMO_OMOCHI, ITEM_VIDEOTAPE, ITEM_JYAGUCHI, ITEM_ZOUKIN}) ic->addItem(it);
    ic->refreshItemController();
}

void GameSceneManager::testItemBox3() {
    ItemController* ic = itemController();
    if (!ic) return;
    ic->removeAllItem();
    for (ITEM_NO it : {ITEM_TSUMAYOUJI, ITEM_DESK_FOOT, ITEM_OHASHI, ITEM_ENPITSU}) ic->addItem(it);
    ic->refreshItemController();
}

void GameSceneManager::testItemBox4() {
    if (ItemController* ic = itemController()) ic->removeAllItem();
}

void GameSceneManager::testItemBox5() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->resetGameData();
    if (ItemController* ic = itemController()) ic->refreshItemController();
    // Set last, so that the reset above cannot overwrite it.
    gm->tyutorialFlg = 1;
}

}  // namespace kel
