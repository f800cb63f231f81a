// One lamp button of the sixteen-button device: a press toggles its lamp,
// and the scene's counter tracks marked lamps on minus unmarked lamps on,
// so only the exact pattern reaches the controller's winning count.
#pragma once
#include "engine/Component.h"

namespace kel {

class GameSceneManager;

class gimic16 : public Component {
public:
    const char* typeName() const override { return "gimic16"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;

    void pushGimic16();

    bool nowRampOn = false;
    bool hitFlg = false;
    ObjRef gimic16controller;

private:
    GameSceneManager* scene() const;

    ObjRef gameMain;
    ObjRef itemPanel;
};

}  // namespace kel
