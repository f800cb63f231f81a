// Registers the component types of the escape objects and puzzle devices.
#pragma once

namespace kel {
void registerObjectComponents();
}
