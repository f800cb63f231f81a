#include "platform/sdl/SoundModule.h"

#include <new>

#include "platform/sdl/SdlAudio.h"

extern "C" __attribute__((visibility("default"))) kel::IAudio* kelvarro_sound_open() {
    try {
        return new kel::SdlAudio();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The entry has the type the game calls it through.
[[maybe_unused]] static constexpr kel::soundmodule::Entry kChecked = &kelvarro_sound_open;
