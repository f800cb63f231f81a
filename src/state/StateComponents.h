// Registers the component types of the game state folder.
#pragma once

namespace kel {
void registerStateComponents();
}
