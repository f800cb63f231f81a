// Keeps the designed width of the view on screen: on a screen narrower than
// the 10:16 portrait shape the views were drawn for, the camera's
// orthographic size grows so that nothing at the sides is cut off; taller
// screens then show more above and below. Runs once, when its object is made.
#pragma once
#include "engine/Component.h"

namespace kel {

class CameraController : public Component {
public:
    /// Width divided by height of the screen the views were drawn for.
    static constexpr float kDesignAspect = 0.625f;

    const char* typeName() const override { return "CameraController"; }
    void Awake() override;

    /// The orthographic size that shows the designed width on a screen of
    /// `aspect` (width / height): `size` itself unless the screen is narrower.
    static float fittedSize(float size, float aspect);
};

}  // namespace kel
