// A stand-in life for the tap ring: starts its animation at the scene clock
// and removes it when the animation is over. The ring's own script takes
// its place on the template once it exists; this then goes away.
#pragma once
#include "engine/Component.h"

namespace kel {

class TapEffectFallback : public Component {
public:
    const char* typeName() const override { return "TapEffectFallback"; }
    void Awake() override;
};

}  // namespace kel
