/*
 * Passes sleeping, clipboard and locale requests straight to SDL and keeps no state between calls.
 */
#include "platform/sdl/SdlDesktop.h"

#include <SDL.h>

#include "platform/sdl/SdlEvents.h"

namespace kel::sdldesktop {

bool waitForInput(IEventSource& events, double seconds) {
    auto* window = dynamic_cast<SdlWindowEvents*>(&events);
    if (!window) return false;
    window->waitFor(seconds);
    return true;
}

bool copyText(const std::string& text, std::string& error) {
    error.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::string preferredLanguage() {
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null, so index 0 can be read even when
        // no locale is preferred.
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    return code;
}

}  // namespace kel::sdldesktop
