#include "platform/sdl/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/Log.h"

namespace kel {
namespace {
// Everything runs on the frame thread, so a plain counter is enough.
int liveSessions = 0;

// SDL's own messages are the library talking, not the game: kept with the
// debug lines, shown on the terminal only when verbose.
void intoGameLog(void*, int, SDL_LogPriority, const char* message) {
    log::debug(std::string("SDL: ") + (message != nullptr ? message : ""));
}
}  // namespace

std::shared_ptr<SdlSession> SdlSession::open(uint32_t subsystems, std::string& error) {
    SDL_LogSetOutputFunction(intoGameLog, nullptr);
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
    // Set up here, on the frame thread, before pictures decode on the workers.
    if (liveSessions == 1) IMG_Init(IMG_INIT_PNG);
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
