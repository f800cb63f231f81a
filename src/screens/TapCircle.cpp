#include "screens/TapCircle.h"

#include <cmath>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "scene/GameSceneManager.h"

namespace kel {

float TapCircle::lifetime(float animationTime, float startWidth, float width) {
    return animationTime - animationTime * startWidth + animationTime * width;
}

void TapCircle::Awake() {
    spriteRenderer_ = gameObject()->getComponent<SpriteRenderer>();
    collider_ = gameObject()->getComponent<BoxCollider2D>();
    if (World* w = World::current()) gameMain = w->find("GameMain");
}

void TapCircle::Start() {
    World* world = World::current();
    auto* mat = gameObject()->getComponent<Material>();
    if (!mat) {
        log::error("TapCircle on " + gameObject()->name() + ": no Material to animate; effect removed");
        if (world) world->destroy(gameObject());
        return;
    }
    // The ring is drawn from the game scene's clock. Outside the game scene
    // (title, opening) the engine's scene clock is the same measure.
    GameSceneManager* gsm = gameMain ? gameMain->getComponent<GameSceneManager>() : nullptr;
    float now = gsm ? gsm->startedTime : float(Engine::get().timeSinceSceneLoad());
    mat->setFloat("_StartTime", now);

    float T = mat->getFloat("_AnimationTime");
    float s = mat->getFloat("_StartWidth");
    float w = mat->getFloat("_Width");
    float life = lifetime(T, s, w);
    if (!std::isfinite(life) || life <= 0) {
        log::error("TapCircle on " + gameObject()->name() + ": lifetime " + std::to_string(life) +
                   " from _AnimationTime/_StartWidth/_Width; effect removed");
        life = 0;
    }
    if (world) world->destroyAfter(gameObject(), life);
    if (collider_) collider_->enabled = false;
}

}  // namespace kel
