// The opening text screen before the very first game: the story fades in,
// waits for a tap, fades out, and the game scene follows through the black
// screen fade. Taps are refused while the text is still coming or going.
#pragma once
#include "engine/Component.h"

namespace kel {

class Text;

class FirstTextScript : public Component {
public:
    static constexpr float kWaitBeforeText = 1.5f;
    static constexpr float kFadeTime = 2.0f;
    static constexpr float kHoldAfterText = 1.0f;

    const char* typeName() const override { return "FirstTextScript"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;

    /// The opening text; its wording and layout are the scene's.
    ObjRef message;
    bool firstLock = true;

    /// Bound to a tap anywhere on the screen.
    void jumpMainScene();

private:
    Text* text() const;
    void setAlpha(float a);
    float alpha() const;
};

}  // namespace kel
