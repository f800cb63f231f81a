// One pole of the four-pole device in the neighbour cell: it takes one of
// the four pole items from the inventory, shows it, and gives it back on
// the next tap. The drawer (its controller) keeps score through the
// scene's counter and opens when every pole holds its own item.
#pragma once
#include "engine/Component.h"
#include "state/Enums.h"

namespace kel {

class GameSceneManager;
class ItemController;

class gimic4 : public Component {
public:
    const char* typeName() const override { return "gimic4"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;

    /// A tap on the pole; the same as pushGimic4(false).
    void pushGimic4();
    /// With `drop` true a pole that already holds an item ignores the call.
    void pushGimic4(bool drop);

    ITEM_NO nowNo = ITEM_NON;
    ITEM_NO okNo = ITEM_NON;
    ObjRef gimic4controller;

private:
    GameSceneManager* scene() const;
    ItemController* inventory() const;

    ObjRef gameMain;
    ObjRef itemPanel;
};

}  // namespace kel
