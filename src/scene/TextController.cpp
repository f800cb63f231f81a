/*
 * Runs one message from appearance to dismissal, with eventMode deciding whether a tap counts.
 * showMessage takes the scene lock and raises _eventPlaying, then fades the bar in and arms it
 * after a delay. pushTriget accepts one tap, fades the bar out and gives both back, so each shown
 * message must end there or the scene stays held.
 */
#include "scene/TextController.h"

#include "engine/Builtins.h"
#include "engine/Catalogue.h"
#include "engine/Engine.h"
#include "engine/Loader.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "scene/GameSceneManager.h"

namespace kel {
namespace {

GameSceneManager* controllerOf(const ObjRef& gameMain) {
    return gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
}

// Fades the bar's group alpha; without a group the bar simply is not faded.
TweenPtr fadeBar(const ObjRef& bar, float to, float duration) {
    GameObject* obj = bar.get();
    CanvasGroup* group = obj ? obj->getComponent<CanvasGroup>() : nullptr;
    // A null result tells callers that no completion will fire, so they run their next step
    // themselves.
    if (!group) return nullptr;
    ObjRef ref(obj);
    return tween::floatTo(
        obj, [ref] { return ref ? ref->getComponent<CanvasGroup>()->alpha : 0.0f; },
        [ref](float a) {
            if (ref) ref->getComponent<CanvasGroup>()->alpha = a;
        },
        to, duration);
}

}  // namespace

void TextController::describe(Fields& f) {
    f.add("blackBar", blackBar);
    f.add("textObj", textObj);
    f.add("gameMain", gameMain);
    f.state("eventMode", [this] { return Json(eventMode); });
}

void TextController::methods(Methods& m) {
    m.add("pushTriget", [this](const CallArg&) { pushTriget(); });
}

std::string TextController::currentText() const {
    Text* t = textObj ? textObj->getComponent<Text>() : nullptr;
    return t ? t->text : std::string{};
}

void TextController::showMessage(const std::string& str) {
    GameSceneManager* gsm = controllerOf(gameMain);
    if (!gsm) {
        log::error("TextController: gameMain has no GameSceneManager; message not shown");
        return;
    }
    // Taken only after the controller is found, so a message that fails above leaves nothing to
    // release.
    gsm->_eventPlaying += 1;
    gsm->onLockWithGrayBtn();

    gameObject()->setActive(true);
    eventMode = 0;
    if (Text* t = textObj ? textObj->getComponent<Text>() : nullptr) t->text = catalogue::tr(str);

    // The bar stays up a little after it has faded in, so a tap meant for
    // the previous message does not throw this one away unread.
    ObjRef self(gameObject());
    auto ready = [this, self] {
        if (!self) return;
        // With a fade, taps count after 0.5 + 0.3 = 0.8; without one, after 0.3. The self checks
        // cover an object destroyed in the meantime.
        Engine::get().timers().delay(self.get(), kReadTime, [this, self] {
            if (self) eventMode = 1;
        });
    };
    if (TweenPtr t = fadeBar(blackBar, 1.0f, kFadeTime))
        t->onComplete(ready);
    else
        ready();
}

void TextController::pushTriget() {
    if (eventMode != 1) return;
    // Set before the fade starts, so a second tap during it is refused and cannot lower
    // _eventPlaying or unlock twice.
    eventMode = 2;
    ObjRef self(gameObject());
    ObjRef main = gameMain;
    auto gone = [this, self, main] {
        if (!self) return;
        eventMode = 0;
        // The controller is looked up again because it may have gone during the fade; the bar is
        // hidden either way.
        if (GameSceneManager* gsm = controllerOf(main)) {
            gsm->_eventPlaying -= 1;
            gsm->unLock();
        }
        self->setActive(false);
    };
    if (TweenPtr t = fadeBar(blackBar, 0.0f, kFadeTime))
        t->onComplete(gone);
    else
        gone();
}

}  // namespace kel
