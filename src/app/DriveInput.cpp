/*
 * Turns a target into pointer events on the engine's queue, stepping the engine itself, and
 * reports the first unfinished work by asking the engine before the game.
 */
#include "app/DriveInput.h"

#include "app/GameProbe.h"
#include "engine/Builtins.h"

namespace kel::app {

Vec3 tapPoint(GameObject* o) {
    Vec3 p = o->position();
    if (auto* c = o->getComponent<BoxCollider2D>()) {
        Vec3 s = o->lossyScale();
        // The offset is in the object's own units, so the scale applies: offset 10 at scale 2
        // moves the point by 20.
        p.x += c->offset.x * s.x;
        p.y += c->offset.y * s.y;
    }
    return p;
}

void tapAt(Engine& engine, Vec3 point) {
    Vec2 s = engine.worldToScreen(point);
    engine.audio().mark();
    engine.input().push({AppEvent::PointerDown, s.x, s.y});
    engine.step();
    engine.input().push({AppEvent::PointerUp, s.x, s.y});
    engine.step();
}

bool pendingWork(Engine& engine, std::string* why) {
    World& w = engine.world();
    if (w.sceneChangePending() || engine.fader().busy()) {
        if (why) *why = "a scene change or fade";
        return true;
    }
    if (engine.gameHeld()) {
        if (why) *why = "an ad on screen";
        return true;
    }
    if (engine.timers().count() > 0) {
        if (why) *why = "a delayed call";
        return true;
    }
    return probe::gameBusy(why);
}

}  // namespace kel::app
