#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Assets.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"
#include "platform/sdl/SdlSession.h"

namespace kel {
namespace {
constexpr int kChannels = 16;
}

SdlAudio::SdlAudio() {
    std::string error;
    session_ = SdlSession::open(SDL_INIT_AUDIO, error);
    if (session_) {
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
            open_ = true;
            Mix_AllocateChannels(kChannels);
            return;
        }
        error = Mix_GetError();
    }
    log::error("audio device unavailable: " + error + "; playing without sound");
    session_.reset();
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
}

void SdlAudio::play(const std::string& path) {
    if (!open_) return;
    auto found = chunks_.find(path);
    if (found == chunks_.end()) {
        std::string file = assets::soundAsset(path);
        std::string bytes;
        Mix_Chunk* chunk = nullptr;
        if (!file.empty() && fileSystem().readAsset(file, bytes))
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!chunk) {
            std::string why = file.empty() ? "" : " (" + std::string(Mix_GetError()) + ")";
            log::error("sound missing: " + path + why);
        }
        found = chunks_.emplace(path, chunk).first;
    }
    if (!found->second) return;
    int channel = Mix_PlayChannel(-1, found->second, 0);
    // Started while in the background: it waits with the others until the game returns.
    if (channel >= 0 && paused_) Mix_Pause(channel);
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace kel
