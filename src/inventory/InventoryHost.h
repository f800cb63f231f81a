// What the inventory asks of the scene that holds it: the scene lock (taken
// while the item window is up) and the scene's own way of playing a sound.
// The game scene implements it; the inventory finds it on "GameMain".
#pragma once
#include <string>

namespace kel {

class InventoryHost {
public:
    virtual ~InventoryHost() = default;
    /// Raises the scene lock and greys the buttons that leave the view.
    virtual void onLockWithGrayBtn() = 0;
    /// Lowers the scene lock once; the buttons return when it reaches 0.
    virtual void unLock() = 0;
    /// Plays "Sounds/" + name.
    virtual void playSound(const std::string& name) = 0;
};

}  // namespace kel
