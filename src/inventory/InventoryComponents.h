// Registers the component types of the inventory folder.
#pragma once

namespace kel {
void registerInventoryComponents();
}
