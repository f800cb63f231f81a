// A UI panel that answers every press on the screen with a tap effect: a
// copy of the effect template made at the pointer, as a child of the panel.
// A press on the panel itself shows two effects at the same spot, one from
// the panel's own press and one from the per-frame poll.
#pragma once
#include "engine/Component.h"

namespace kel {

class TapTrigger;

class PlayTouchPanel : public Component {
public:
    const char* typeName() const override { return "PlayTouchPanel"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Awake() override;
    void Update() override;

    /// The effect template, an object of the scene (usually kept inactive).
    ObjRef mTapEffect;
    /// The panel's own tap trigger, whose press and release reach us.
    TapTrigger* et = nullptr;

    /// Pointer press on the panel.
    void touchDown();
    /// Pointer release on the panel: nothing to do.
    void touchUp() {}
    /// Makes one effect at a screen position (pixels).
    void NewTapEffect(Vec2 pos);
};

}  // namespace kel
