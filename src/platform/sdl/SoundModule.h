// The window's sound in a shared module of its own (kelvarro-sound.so): the
// sound library and the sixty-odd libraries under it are mapped only by a
// run that opens a window, never by a headless one.
#pragma once
#include "engine/backend/Audio.h"

namespace kel::soundmodule {

constexpr const char* kName = "kelvarro-sound";
constexpr const char* kEntry = "kelvarro_sound_open";
/// Opens the audio device (an SdlAudio, silent after a warning when there is
/// no device); the caller owns the result. Null only when out of memory.
/// The module's symbols of the engine are the game's own: the module stays
/// loaded for the rest of the process.
using Entry = IAudio* (*)();

}  // namespace kel::soundmodule
