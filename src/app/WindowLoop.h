// Plays the game in a real window until the player quits.
#pragma once
#include <functional>

#include "app/Options.h"

namespace kel {
class Engine;
}

namespace kel::app {

class Platform;

int runWindow(const Options& options);

/// Told after every pass of the loop how many frames it ran and whether it
/// presented one (a benchmark timing the real loop); false ends the loop.
using PassWatch = std::function<bool(long framesRun, bool presented)>;

/// Plays `engine` on `platform` in real time until a quit is asked: fixed
/// frames as the platform's clock asks, drawn when something changed, and
/// asleep in the platform's input wait while the view is still.
void runFrames(Platform& platform, Engine& engine, const PassWatch& watch = {});

}  // namespace kel::app
