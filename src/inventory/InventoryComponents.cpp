/*
 * Enters ItemController in the component registry by name.
 */
#include "inventory/InventoryComponents.h"

#include "engine/Registry.h"
#include "inventory/ItemController.h"

namespace kel {

// The string equals what ItemController::typeName() returns.
void registerInventoryComponents() { registerComponent<ItemController>("ItemController"); }

}  // namespace kel
