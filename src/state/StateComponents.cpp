/*
 * Puts GameManager into the component registry under its own name.
 */
#include "state/StateComponents.h"

#include "engine/Registry.h"
#include "state/GameManager.h"

namespace kel {

void registerStateComponents() { registerComponent<GameManager>("GameManager"); }

}  // namespace kel
