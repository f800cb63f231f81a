// Keeps the designed width of the view on screen: on a screen narrower than
// the 10:16 portrait shape the views were drawn for, the camera's
// orthographic size grows so that nothing at the sides is cut off; taller
// screens then show more above and below, wider ones more at the sides. Fits
// when its object is made and again, from the designed size, whenever the
// screen changes size (a desktop window being resized).
#pragma once
#include "engine/Component.h"

namespace kel {

class CameraController : public Component {
public:
    /// Width divided by height of the screen the views were drawn for.
    static constexpr float kDesignAspect = 0.625f;

    const char* typeName() const override { return "CameraController"; }
    void Awake() override;
    void OnDestroy() override;

    /// The orthographic size that shows the designed width on a screen of
    /// `aspect` (width / height): `size` itself unless the screen is narrower.
    static float fittedSize(float size, float aspect);

private:
    void fit();
    float designedSize_ = 0;
    int listener_ = 0;
};

}  // namespace kel
