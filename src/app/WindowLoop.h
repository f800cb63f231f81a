// Plays the game in a real window until the player quits.
#pragma once
#include "app/Options.h"

namespace kel::app {

int runWindow(const Options& options);

}  // namespace kel::app
