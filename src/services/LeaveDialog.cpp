#include "services/LeaveDialog.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace kel {

namespace {
ObjRef open;  // the question on screen, if any
}

void LeaveDialog::methods(Methods& m) {
    m.add("answerYes", [this](const CallArg&) { answerYes(); });
    m.add("answerNo", [this](const CallArg&) { answerNo(); });
}

bool LeaveDialog::shown() {
    GameObject* o = open.get();
    return o && !o->destroyPending();
}

void LeaveDialog::ask() {
    if (shown()) return;
    World* w = World::current();
    GameObject* obj = w ? w->instantiate("Prefabs/LeaveDialog", nullptr) : nullptr;
    if (!obj || !obj->getComponent<LeaveDialog>()) {
        log::error("LeaveDialog: the question could not be made; leaving without it");
        if (obj) w->destroy(obj);
        if (Engine* e = Engine::tryGet()) e->requestQuit();
        return;
    }
    // Over a scene change too: the answer is about the game, not the view.
    w->dontDestroyOnLoad(obj);
    open = ObjRef(obj);
    if (Engine* e = Engine::tryGet()) e->audio().play("Sounds/pin");
    log::debug("LeaveDialog: asked");
}

void LeaveDialog::answerYes() {
    log::debug("LeaveDialog: yes, leaving");
    if (Engine* e = Engine::tryGet()) e->requestQuit();
}

void LeaveDialog::answerNo() {
    log::debug("LeaveDialog: no");
    if (World* w = World::current()) w->destroy(gameObject());
}

void LeaveDialog::Awake() {
    // Escape again means "no"; the latest responder is asked first.
    escape_.start([this] {
        answerNo();
        return true;
    });
}

void LeaveDialog::OnDestroy() { escape_.stop(); }

}  // namespace kel
