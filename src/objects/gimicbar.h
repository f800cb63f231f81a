// One push bar of the colour-bar device: each accepted press steps its lamp
// to the next colour, and the scene's counter holds how many bars show
// their target colour.
#pragma once
#include <cstdint>

#include "engine/Component.h"

#define KEL_BARCOLOR_LIST(X) \
        X(PURPLE, 0) \
        X(DEEPPURPLE, 1) \
        X(PINK, 2) \
        X(BLUE, 3) \
        X(RED, 4)

namespace kel {

class GameSceneManager;

class gimicbar : public Component {
public:
    enum BARCOLOR : int32_t {
        KEL_BARCOLOR_LIST(KEL_ENUM_ENTRY)
        MAX = 5,
    };

    const char* typeName() const override { return "gimicbar"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;

    /// Pointer press on the bar.
    void pushGimicBar();
    /// Pointer release on the bar.
    void releaseGimicBar();

    ObjRef gimicBarController;
    ObjRef gimicBarRamp;
    BARCOLOR hitBarColor = PURPLE;

private:
    /// The lamp colour of a bar colour; black for MAX or any other value.
    static Color getBarColor(BARCOLOR c);
    GameSceneManager* scene() const;
    void tintLamp(BARCOLOR c);
    void tintBar(Color c);

    BARCOLOR nowColor = PURPLE;
    ObjRef gameMain;
    ObjRef itemPanel;
};

KEL_ENUM_NAMES(gimicbar::BARCOLOR, KEL_BARCOLOR_LIST)

}  // namespace kel
