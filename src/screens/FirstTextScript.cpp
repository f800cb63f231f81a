/*
 * Runs the opening text as two tween sequences, with firstLock deciding when a tap may start the
 * second. Start plays the first and opens the lock at its end; jumpMainScene closes it again,
 * fades the text and then asks for the scene change. Without a Text the alpha helpers do nothing,
 * but both sequences still run.
 */
#include "screens/FirstTextScript.h"

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"

namespace kel {

void FirstTextScript::describe(Fields& f) {
    f.add("message", message);
    f.add("firstLock", firstLock);
}

void FirstTextScript::methods(Methods& m) {
    m.add("jumpMainScene", [this](const CallArg&) { jumpMainScene(); });
}

Text* FirstTextScript::text() const {
    GameObject* o = message.get();
    return o ? o->getComponent<Text>() : nullptr;
}

float FirstTextScript::alpha() const {
    Text* t = text();
    return t ? t->color.a : 0;
}

void FirstTextScript::setAlpha(float a) {
    if (Text* t = text()) t->color.a = a;
}

void FirstTextScript::Start() {
    if (!text())
        log::error("FirstTextScript on " + gameObject()->name() +
                   ": no message Text; the screen stays empty");
    // Starts fully transparent, or the text would show during the first wait.
    if (Text* t = text()) t->color = Color{1, 1, 1, 0};
    auto seq = tween::sequence(gameObject());
    seq->appendInterval(kWaitBeforeText);
    seq->append(tween::floatTo(
        gameObject(), [this] { return alpha(); }, [this](float a) { setAlpha(a); }, 1.0f, kFadeTime));
    seq->appendInterval(kHoldAfterText);
    // Taps are accepted after 1.5 + 2.0 + 1.0 = 4.5.
    seq->onComplete([this] { firstLock = false; });
}

void FirstTextScript::jumpMainScene() {
    if (firstLock) return;
    // Not reopened afterwards, so the scene change is requested once.
    firstLock = true;
    auto seq = tween::sequence(gameObject());
    seq->append(tween::floatTo(
        gameObject(), [this] { return alpha(); }, [this](float a) { setAlpha(a); }, 0.0f, kFadeTime));
    seq->onComplete([] { Engine::get().fader().fadeToScene("GameScene", Color{0, 0, 0, 1}, 2.0f); });
}

}  // namespace kel
