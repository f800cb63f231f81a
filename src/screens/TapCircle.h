// The script of one tap-effect object: it stamps the effect's material with
// the moment of the tap, so the ring animates from there on its own, and
// removes the object once the ring has run out. The effect never takes taps.
#pragma once
#include "engine/Component.h"

namespace kel {

class SpriteRenderer;
class BoxCollider2D;

class TapCircle : public Component {
public:
    const char* typeName() const override { return "TapCircle"; }
    void Awake() override;
    void Start() override;

    /// How long an effect lives: T x (1 - s + w) for the material's animation
    /// time T, start width s and width w.
    static float lifetime(float animationTime, float startWidth, float width);

private:
    SpriteRenderer* spriteRenderer_ = nullptr;
    BoxCollider2D* collider_ = nullptr;
    ObjRef gameMain;
};

}  // namespace kel
