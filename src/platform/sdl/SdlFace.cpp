/*
 * Fills the table of functions through which the game reaches SDL and hands it out by one C entry.
 * The small adapters here fit the platform's functions to the table's signatures and turn SDL's
 * return codes into true or false.
 */
#include "platform/sdl/SdlFace.h"

#include <SDL.h>

#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlRenderer.h"

namespace kel {
namespace {

// The table's pointer type returns the interface, so makeOffscreenRenderer, which returns the
// concrete class, cannot be stored in it directly.
std::unique_ptr<IRenderer> offscreen(int w, int h, const std::string& fontFile) {
    return makeOffscreenRenderer(w, h, fontFile);
}

std::unique_ptr<IShotWriter> shotWriter(int w, int h, const std::string& fontFile) {
    auto shots = std::make_unique<ShotWriter>(makeOffscreenRenderer, w, h, fontFile);
    if (!shots->ok()) return nullptr;
    return shots;
}

bool waitForInput(IEventSource& events, double seconds) {
    auto* window = dynamic_cast<SdlWindowEvents*>(&events);
    if (!window) return false;
    window->waitFor(seconds);
    return true;
}

bool openPage(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

bool copyText(const std::string& text, std::string& error) {
    // Cleared first, so an old message is not taken for the reason when no video is running.
    error.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::string preferredLanguage() {
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null. The text is copied before the
        // list is freed.
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    return code;
}

}  // namespace

const SdlFace& linkedSdlFace() {
    // Filled by position, in the order of SdlFace's fields. openPage and copyText have the same
    // signature, so swapping them would still compile.
    static const SdlFace face{makeWindowPlatform, offscreen, shotWriter,       waitForInput,
                              openPage,           copyText,  preferredLanguage};
    return face;
}

}  // namespace kel

// The module's one entry (kelvarro-sdl.so).
extern "C" __attribute__((visibility("default"))) const kel::SdlFace* kelvarro_sdl_face() {
    return &kel::linkedSdlFace();
}
