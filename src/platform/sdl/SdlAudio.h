// Sound for the desktop: short clips through SDL_mixer, each on a free
// channel so the same clip can overlap itself; and a silent stand-in for
// runs without an audio device.
#pragma once
#include <cstdint>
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
    /// The device rests once `restAfter` seconds passed since the last play().
    explicit SdlAudio(double restAfter = kRestAfter);
    /// A player tapping along never waits on the device opening again.
    static constexpr double kRestAfter = 3.0;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const std::string& path) override;
    void setPaused(bool paused) override;
    /// Closes the device while no channel plays and nothing was played for a
    /// while: an open one wakes its thread for every buffer even in silence.
    /// play() opens it again. Closing waits out the device's current buffer.
    /// Without a device, shuts the sound system down (up to 100 ms).
    void rest() override;
    bool isOpen() const { return open_; }

private:
    /// Opens the mixer on the device; false (mixer's error in `error`) when it cannot.
    bool openDevice(std::string& error);

    std::shared_ptr<SdlSession> session_;
    bool open_ = false;     // a device was found: sounds are played
    bool playing_ = false;  // the device is open now (not resting)
    double restAfter_;
    uint64_t lastPlayMs_ = 0;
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
