// Registers the component types of the title, opening and touch-feedback screens.
#pragma once

namespace kel {
void registerScreenComponents();
}
