/*
 * Times the ring from its material and schedules its removal on waking, so nothing has to be
 * polled later.
 */
#include "scene/TapEffectFallback.h"

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "scene/GameSceneManager.h"

namespace kel {

void TapEffectFallback::Awake() {
    GameObject* self = gameObject();
    // The ring must never catch the release of the tap that made it.
    if (auto* col = self->getComponent<BoxCollider2D>()) col->enabled = false;

    Engine& eng = Engine::get();
    float now = float(eng.timeSinceSceneLoad());
    if (GameObject* main = eng.world().find("GameMain"))
        if (auto* gsm = main->getComponent<GameSceneManager>()) now = gsm->startedTime;

    // Kept when there is no material or its animation time is not positive.
    float life = 0.5f;
    if (auto* mat = self->getComponent<Material>()) {
        mat->setFloat("_StartTime", now);
        float T = mat->getFloat("_AnimationTime");
        float s = mat->getFloat("_StartWidth");
        float w = mat->getFloat("_Width");
        // With T = 1, s = 0.2 and w = 0.1 the ring lives 0.9.
        if (T > 0) life = T * (1 - s + w);
    }
    eng.world().destroyAfter(self, life);
}

}  // namespace kel
