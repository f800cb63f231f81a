/*
 * Turns taps on the title screen into sounds, button looks and delayed scene changes. The handlers
 * that can start a game share gameLock: the first accepted tap sets it, then buttonStop(),
 * showPressed() and fadeLater() carry out the departure. Which way a new game goes depends on
 * GameManager's tyutorialFlg and firstMessageFlg. The link and share handlers pass an address or a
 * text to MyUtility and leave the lock alone.
 */
#include "screens/TitleSceneController.h"

#include <cstdio>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/MyUtility.h"
#include "state/GameManager.h"
#include "state/Settings.h"

namespace kel {
namespace {

// Percent-encoding of a query value: letters, digits and -_.~ stand as they are.
std::string encodeQueryValue(const std::string& s) {
    std::string out;
    // Goes byte by byte, so a UTF-8 character of two bytes gives two groups: "é" becomes %C3%A9.
    // The unsigned type matters: a negative char would print as %FFFFFFC3.
    for (unsigned char c : s) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// With no progress record (it failed to come up) the screen behaves as on a
// fresh install: nothing to continue, the opening text first.
int tutorialFlag() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->tyutorialFlg : 0;
}

// Null when the reference is empty or its object has no Button; stopButton() accepts that null, so
// the calls can be nested.
Button* buttonOf(const ObjRef& ref) {
    GameObject* o = ref.get();
    return o ? o->getComponent<Button>() : nullptr;
}

// A stopped button refuses taps but keeps its look, so the one just tapped
// keeps looking pressed through the fade instead of turning grey.
void stopButton(Button* b) {
    if (!b) return;
    b->interactable = false;
    b->disabledColor = b->normalColor;
}

}  // namespace

void TitleSceneController::describe(Fields& f) {
    f.add("shareBtn", shareBtn);
    f.add("startBtn", startBtn);
    f.add("newGameBtn", newGameBtn);
    f.add("anotherBtn", anotherBtn);
    f.add("popUpWin", popUpWin);
    f.add("gameLock", gameLock);
}

void TitleSceneController::methods(Methods& m) {
    m.add("pushStartBtn", [this](const CallArg& a) { pushStartBtn(a.asObject()); });
    m.add("pushNewGameBtn", [this](const CallArg& a) { pushNewGameBtn(a.asObject()); });
    m.add("pushYesBtn_NewGame", [this](const CallArg& a) { pushYesBtn_NewGame(a.asObject()); });
    m.add("pushNoBtn_NewGame", [this](const CallArg& a) { pushNoBtn_NewGame(a.asObject()); });
    m.add("pushAnotherGameBtn", [this](const CallArg&) { pushAnotherGameBtn(); });
    m.add("pushShareBtn", [this](const CallArg&) { pushShareBtn(); });
    m.add("pushPrivacyBtn", [this](const CallArg&) { pushPrivacyBtn(); });
}

void TitleSceneController::Start() {
    // The result tells whether there was an open pop-up to close; with it hidden or missing,
    // nothing happens here.
    escape_.start([this] {
        GameObject* p = popUpWin.get();
        if (!p || !p->activeSelf()) return false;
        pushNoBtn_NewGame(nullptr);
        return true;
    });
    if (tutorialFlag() != 0) return;
    if (Button* b = buttonOf(startBtn))
        b->interactable = false;
    else
        log::error("TitleSceneController: startBtn has no Button to grey");
}

void TitleSceneController::OnDestroy() { escape_.stop(); }

void TitleSceneController::buttonStop() {
    stopButton(buttonOf(shareBtn));
    stopButton(buttonOf(newGameBtn));
    stopButton(buttonOf(anotherBtn));
    // With nothing to continue, Start() has already disabled this button. Stopping it again would
    // overwrite disabledColor and take its grey look away.
    if (tutorialFlag() != 0) stopButton(buttonOf(startBtn));
}

void TitleSceneController::playSound(const std::string& str) {
    if (auto* src = gameObject()->getComponent<AudioSource>()) {
        src->playOneShot("Sounds/" + str);
        return;
    }
    log::error("TitleSceneController: no AudioSource on " + gameObject()->name() + "; \"" + str +
               "\" played without one");
    Engine::get().audio().play("Sounds/" + str);
}

// Tints the image itself, because the button is disabled during the fade. buttonStop() leaves
// pressedColor alone, so the two calls may come in either order.
void TitleSceneController::showPressed(GameObject* obj) {
    Image* img = obj ? obj->getComponent<Image>() : nullptr;
    Button* b = obj ? obj->getComponent<Button>() : nullptr;
    if (!img || !b) {
        log::error("TitleSceneController: the tapped object has no Image and Button to show pressed");
        return;
    }
    img->color = b->pressedColor;
}

void TitleSceneController::fadeLater(float seconds, const std::string& scene) {
    // The scene name is captured by value, since the caller's string may be gone when the delay
    // ends.
    Engine::get().timers().delay(gameObject(), seconds, [scene] {
        Engine::get().fader().fadeToScene(scene, Color{0, 0, 0, 1}, 2.0f);
    });
}

void TitleSceneController::pushStartBtn(GameObject* obj) {
    if (gameLock) return;
    gameLock = true;
    playSound("start");
    buttonStop();
    showPressed(obj);
    fadeLater(kShortWait, "GameScene");
}

void TitleSceneController::pushNewGameBtn(GameObject* obj) {
    // With a game in progress this tap just opens the question. It returns before gameLock is set,
    // otherwise pushYesBtn_NewGame() would refuse the answer.
    if (tutorialFlag() != 0) {
        playSound("pin");
        if (GameObject* p = popUpWin.get())
            p->setActive(true);
        else
            log::error("TitleSceneController: popUpWin is not set");
        return;
    }
    if (gameLock) return;
    gameLock = true;
    playSound("start");
    buttonStop();
    showPressed(obj);
    GameManager* gm = GameManager::Instance();
    // A non-zero flag means the opening text was already chosen once, so it is skipped. Without a
    // GameManager the text is shown.
    if (gm && gm->firstMessageFlg != 0) {
        fadeLater(kLongWait, "GameScene");
        return;
    }
    // Kept in memory only: it reaches the store with the next save of the progress.
    if (gm) gm->firstMessageFlg = 1;
    fadeLater(kShortWait, "FirstScene");
}

void TitleSceneController::pushYesBtn_NewGame(GameObject* obj) {
    if (gameLock) return;
    gameLock = true;
    showPressed(obj);
    playSound("start");
    buttonStop();
    // The progress is reset before the scene change is scheduled, so GameScene does not start on
    // the old data.
    if (GameManager* gm = GameManager::Instance()) gm->resetGameData();
    fadeLater(kLongWait, "GameScene");
}

// The argument is unused, and the Escape response in Start() relies on that by passing null.
void TitleSceneController::pushNoBtn_NewGame(GameObject*) {
    if (GameObject* p = popUpWin.get()) p->setActive(false);
}

std::string TitleSceneController::developerPageUrl() {
    const Settings& s = settings();
    // The name is encoded so that its spaces or ampersands cannot break the query: "A & B" becomes
    // A%20%26%20B.
    return s.storeHost + "/store/apps/developer?id=" + encodeQueryValue(s.developerName);
}

std::string TitleSceneController::shareText() {
    return "Kelvarro\n[iOS/Android] " + settings().downloadLink + "\n";
}

void TitleSceneController::pushAnotherGameBtn() {
    if (MyUtility* u = MyUtility::Instance()) u->JumpURL(developerPageUrl());
}

void TitleSceneController::pushPrivacyBtn() {
    if (MyUtility* u = MyUtility::Instance()) u->JumpURL(settings().privacyUrl);
}

void TitleSceneController::pushShareBtn() {
    if (MyUtility* u = MyUtility::Instance()) u->ShareWithScreenShot(shareText());
}

}  // namespace kel
