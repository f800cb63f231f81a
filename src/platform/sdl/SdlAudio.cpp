#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "engine/Assets.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"
#include "engine/MediaCheck.h"
#include "platform/sdl/SdlSession.h"

namespace kel {
namespace {
constexpr int kChannels = 16;

// The sound system's library under SDL writes its complaints (no sound card,
// say) straight to the terminal. It takes a handler of this shape instead;
// SDL loads the library itself, so it is reached the same way.
using SoundLibraryHandler = void (*)(const char* file, int line, const char* function, int err,
                                     const char* format, ...);
using SetSoundLibraryHandler = int (*)(SoundLibraryHandler);

void soundLibrarySaid(const char* file, int line, const char*, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log::debug(std::string("sound library: ") + text + " (" + (file != nullptr ? file : "?") + ":" +
               std::to_string(line) + ")");
}

// Sends the sound library's messages to the game log, where they are debug
// lines; without the library (another sound system) there is nothing to quiet.
void quietSoundLibrary() {
    static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    if (auto set = reinterpret_cast<SetSoundLibraryHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(soundLibrarySaid);
}
}  // namespace

SdlAudio::SdlAudio(double restAfter) : restAfter_(restAfter) {
    quietSoundLibrary();
    std::string error;
    session_ = SdlSession::open(SDL_INIT_AUDIO, error);
    if (session_ && openDevice(error)) {
        open_ = true;
        return;
    }
    log::warn("audio device unavailable: " + error + "; playing without sound");
    // Shutting the sound system down blocks for up to 100 ms (it waits out
    // its device watcher's sleep): done here it would delay the first frame,
    // so it waits for the first still view (rest()).
}

SdlAudio::~SdlAudio() {
    if (playing_) Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    if (playing_) Mix_CloseAudio();
}

bool SdlAudio::openDevice(std::string& error) {
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        return false;
    }
    Mix_AllocateChannels(kChannels);
    playing_ = true;
    return true;
}

void SdlAudio::rest() {
    // Without a device the sound system's watcher still wakes ten times a second.
    if (!open_) session_.reset();
    // In the background the paused channels are kept for the return.
    if (!playing_ || paused_ || Mix_Playing(-1) > 0) return;
    if (double(SDL_GetTicks64() - lastPlayMs_) < restAfter_ * 1000) return;
    Mix_CloseAudio();
    playing_ = false;
}

void SdlAudio::play(const std::string& path) {
    if (!open_) return;
    lastPlayMs_ = SDL_GetTicks64();
    // Clips are converted to the device's format on loading, so the device is
    // open first; those loaded before it rested play on it as they are.
    std::string error;
    if (!playing_ && !openDevice(error)) {
        log::warn("audio device unavailable: " + error + "; playing without sound");
        open_ = false;
        return;
    }
    auto found = chunks_.find(path);
    if (found == chunks_.end()) {
        std::string file = assets::soundAsset(path);
        std::string bytes;
        Mix_Chunk* chunk = nullptr;
        std::string problem;
        if (!file.empty())
            problem = fileSystem().readAsset(file, bytes) ? media::soundProblem(bytes) : "cannot be read";
        if (!file.empty() && problem.empty()) {
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!chunk) problem = Mix_GetError();
        }
        if (file.empty())
            log::error("sound missing: " + path);
        else if (!problem.empty())
            log::error("sound unreadable: " + file + " (" + problem + ")");
        found = chunks_.emplace(path, chunk).first;
    }
    if (!found->second) return;
    int channel = Mix_PlayChannel(-1, found->second, 0);
    // Started while in the background: it waits with the others until the game returns.
    if (channel >= 0 && paused_) Mix_Pause(channel);
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (!playing_) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace kel
