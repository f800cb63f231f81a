// Sound for the desktop: short clips through SDL_mixer, each on a free
// channel so the same clip can overlap itself; and a silent stand-in for
// runs without an audio device.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/backend/Audio.h"

struct Mix_Chunk;

namespace kel {

class SdlSession;

class SdlAudio final : public IAudio {
public:
    /// Opens the audio device; when it cannot, logs one error and stays silent.
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const std::string& path) override;
    void setPaused(bool paused) override;
    bool isOpen() const { return open_; }

private:
    std::shared_ptr<SdlSession> session_;
    bool open_ = false;
    bool paused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, logged once
};

class NullAudio final : public IAudio {
public:
    // Plays nothing, but looks at each sound's file once, so a missing or
    // broken sound is named in headless runs as it is with a device.
    void play(const std::string& path) override;
    void setPaused(bool) override {}

private:
    std::set<std::string> checked_;
};

}  // namespace kel
