#include "screens/TapCircle.h"

#include <algorithm>
#include <cmath>

#include "engine/Builtins.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "scene/GameSceneManager.h"

namespace kel {

float TapCircle::lifetime(float animationTime, float startWidth, float width) {
    return animationTime - animationTime * startWidth + animationTime * width;
}

void TapCircle::drawRing(const SpriteDraw& sd, std::vector<DrawCall>& out) {
    // The ring is drawn from the material's start time on the scene clock.
    // Its outer edge starts at _StartWidth of the full radius and moves out
    // by one full radius per _AnimationTime; the band behind it is _Width
    // wide. The ring is gone when the band's inner edge passes the full
    // radius, that is after the lifetime above.
    const Material& mat = *sd.material;
    float T = std::max(0.01f, mat.getFloat("_AnimationTime"));
    float s = std::clamp(mat.getFloat("_StartWidth"), 0.0f, 1.0f);
    float w = std::clamp(mat.getFloat("_Width"), 0.01f, 1.0f);
    float t = std::max(0.0f, float(sd.sceneTime) - mat.getFloat("_StartTime"));
    float outer = s + t / T, inner = std::max(0.0f, outer - w);
    float life = std::max(0.01f, 1 - s + w);
    float k = std::clamp(t / T / life, 0.0f, 1.0f);
    float fade = 1 - k * k;  // stays bright most of the way, then goes quickly
    if (inner >= 1.0f || fade <= 0.0f) return;
    const SpriteRenderer& sr = *sd.sprite;
    float full =
        (sr.size.x > 0 ? sr.size.x : 128) / 2 * std::abs(sd.object->lossyScale().x) * sd.pixelsPerUnit;
    DrawCall d;
    d.kind = DrawCall::Ring;
    d.rect = {sd.centre.x, sd.centre.y, 0, 0};
    d.radius = full * std::min(outer, 1.0f);
    d.thickness = std::max(1.5f, d.radius - full * inner);
    // A faint dark rim under the ring keeps a light ring readable on the
    // pale walls as well as on the dark title and opening screens.
    float rim = std::max(1.5f, 2.0f * sd.pixelsPerUnit);
    DrawCall under = d;
    under.radius = d.radius + rim;
    under.thickness = d.thickness + 2 * rim;
    under.color = Color{0, 0, 0, 0.35f * sr.color.a * sd.alpha * fade};
    out.push_back(under);
    d.color = sr.color.withAlpha(sr.color.a * sd.alpha * fade);
    out.push_back(d);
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
