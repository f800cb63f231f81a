#include "platform/sdl/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace kel {
namespace {
// Everything runs on the frame thread, so a plain counter is enough.
int liveSessions = 0;
}  // namespace

std::shared_ptr<SdlSession> SdlSession::open(uint32_t subsystems, std::string& error) {
    if (subsystems != 0 && SDL_InitSubSystem(subsystems) != 0) {
        error = SDL_GetError();
        // A failed first init leaves SDL half set up; clear it so the next try starts clean.
        if (liveSessions == 0) SDL_Quit();
        return nullptr;
    }
    std::shared_ptr<SdlSession> session(new SdlSession(subsystems));
    ++liveSessions;
    // Both count their users, so pairing each init with a quit is safe.
    session->fonts_ = TTF_Init() == 0;
    IMG_Init(IMG_INIT_PNG);
    return session;
}

SdlSession::~SdlSession() {
    if (fonts_) TTF_Quit();
    if (subsystems_ != 0) SDL_QuitSubSystem(subsystems_);
    if (--liveSessions == 0) {
        IMG_Quit();
        SDL_Quit();
    }
}

}  // namespace kel
