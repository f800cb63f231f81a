// What draws a headless run's screenshots behind the game, as the platform
// holds it: a writer still loading in this process (LoadingShots), or a
// process of its own (ShotProcess).
#pragma once
#include "platform/sdl/ShotWriter.h"

namespace kel::app {

class ShotsBehind : public IShotWriter {
public:
    /// Waits until nothing of the writer is loading in this process any more:
    /// afterwards the SDL platform may be used on the frame thread too.
    virtual void settle() = 0;
};

}  // namespace kel::app
