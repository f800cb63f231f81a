// Keeps the SDL libraries initialised for as long as any part of a platform
// (renderer, audio, event source) still needs them. Every part holds a
// session; when the last one goes, SDL is shut down, so a platform can be
// torn down and built again inside one process.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kel {

class SdlSession {
public:
    /// Initialises the SDL subsystems in `subsystems` (SDL_INIT_* flags, 0 for
    /// none) and the font library. Null, with `error` set, when SDL refuses.
    static std::shared_ptr<SdlSession> open(uint32_t subsystems, std::string& error);
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

private:
    explicit SdlSession(uint32_t subsystems) : subsystems_(subsystems) {}
    uint32_t subsystems_;
    bool fonts_ = false;
};

}  // namespace kel
