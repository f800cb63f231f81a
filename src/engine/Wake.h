// When the game next needs a frame by itself. What counts down on the game
// clock outside the engine's tweens and timers (a save retry, an ad's
// pending event, a card's countdown) says so here on every frame it runs,
// so that a window asleep on a still view wakes in time for it.
//
// Frame thread only. Holds no object and never fails. The window loop
// clears the alarm before each frame it runs and reads it after the last.
#pragma once

namespace kel::wake {

/// Asks for a frame no later than game time `t` (Engine::time() seconds).
void at(double t);
/// Asks for the very next frame: work that is polled on every frame, as a
/// device task still pending.
void soon();
/// Says that this frame's update counted a frame of its own (a state's
/// clock summed update by update, a countdown in frames): a window may
/// sleep through such frames and run them late, but no frame may go by
/// without the updates (Engine::skipQuietFrames).
void counting();
/// The earliest game time asked for since the last clear(); +infinity when
/// nothing asked.
double next();
/// Whether counting() was called since the last clear().
bool counted();
void clear();

}  // namespace kel::wake
