// Registers the component types of the services folder.
#pragma once

namespace kel {
void registerServiceComponents();
}
