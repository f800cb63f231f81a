// Registers the component types of the game scene folder.
#pragma once

namespace kel {
void registerSceneComponents();
}
