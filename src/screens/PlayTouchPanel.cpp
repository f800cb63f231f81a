/*
 * Every tap effect comes out of NewTapEffect, reached from the bound touchDown handler and from
 * the per-frame poll in Update; both pass it the pointer position, which it converts to world
 * space before cloning the template.
 */
#include "screens/PlayTouchPanel.h"

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace kel {

void PlayTouchPanel::describe(Fields& f) { f.add("mTapEffect", mTapEffect); }

void PlayTouchPanel::methods(Methods& m) {
    m.add("touchDown", [this](const CallArg&) { touchDown(); });
    m.add("touchUp", [this](const CallArg&) { touchUp(); });
}

// A missing trigger is only logged. Update never looks at et, so polled presses still make their
// effects.
void PlayTouchPanel::Awake() {
    et = gameObject()->getComponent<TapTrigger>();
    if (!et)
        log::error("PlayTouchPanel on " + gameObject()->name() +
                   ": no TapTrigger, so presses on the panel are not seen");
}

void PlayTouchPanel::touchDown() {
    log::debug("たっぷ");
    NewTapEffect(Engine::get().input().mousePosition());
}

void PlayTouchPanel::Update() {
    Input& in = Engine::get().input();
    if (!in.getMouseButtonDown()) return;
    log::debug("ダウン");
    NewTapEffect(in.mousePosition());
}

void PlayTouchPanel::NewTapEffect(Vec2 pos) {
    GameObject* tmpl = mTapEffect.get();
    World* world = World::current();
    if (!tmpl || !world) {
        log::error("PlayTouchPanel on " + gameObject()->name() + ": no tap-effect template set");
        return;
    }
    Vec3 w = Engine::get().screenToWorld(pos);
    // The copy takes only x and y from the converted point and is placed at z 0.
    GameObject* fx = world->instantiateCopy(tmpl, gameObject(), Vec3{w.x, w.y, 0});
    // The template sits in the scene switched off so that it never runs by
    // itself; its copies are the live effects.
    if (fx && !fx->activeSelf()) fx->setActive(true);
}

}  // namespace kel
