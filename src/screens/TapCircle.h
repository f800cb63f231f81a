// The script of one tap-effect object: it stamps the effect's material with
// the moment of the tap, so the ring animates from there on its own, and
// removes the object once the ring has run out. The effect never takes taps.
#pragma once
#include <vector>

#include "engine/Component.h"

namespace kel {

class SpriteRenderer;
class BoxCollider2D;
struct DrawCall;
struct SpriteDraw;

class TapCircle : public Component {
public:
    const char* typeName() const override { return "TapCircle"; }
    void Awake() override;
    void Start() override;

    /// How long an effect lives: T x (1 - s + w) for the material's animation
    /// time T, start width s and width w.
    static float lifetime(float animationTime, float startWidth, float width);
    /// Draws a sprite of the "TapRing" material as the expanding ring, in
    /// place of its picture (registered with the engine as that shader's drawer).
    static void drawRing(const SpriteDraw& sprite, std::vector<DrawCall>& out);

private:
    SpriteRenderer* spriteRenderer_ = nullptr;
    BoxCollider2D* collider_ = nullptr;
    ObjRef gameMain;
};

}  // namespace kel
