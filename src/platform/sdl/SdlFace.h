// What the game asks of the desktop's SDL platform, as one table of
// functions. The game loads the platform (SDL and the fifty-odd libraries
// under it) as a module, kelvarro-sdl.so, only when a run needs a window or
// pixels: a headless run that takes no screenshot never maps it. Tests and
// tools link the platform in and get the same table.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/Events.h"
#include "engine/backend/Renderer.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/ShotWriter.h"

namespace kel {

struct SdlFace {
    /// makeWindowPlatform.
    PlatformParts (*window)(int w, int h, const std::string& fontFile, const AudioMaker& makeAudio);
    /// The renderer of makeHeadlessPlatform alone (null, logged, when the frame cannot be made).
    std::unique_ptr<IRenderer> (*offscreen)(int w, int h, const std::string& fontFile);
    /// A screenshot writer drawing w x h frames (null, logged, when no frame can be made).
    std::unique_ptr<IShotWriter> (*shotWriter)(int w, int h, const std::string& fontFile);
    /// Sleeps until window input arrives or `seconds` pass; false for events
    /// that are not a window's (the caller then sleeps by its clock).
    bool (*waitForInput)(IEventSource& events, double seconds);
    /// Opens an address in the desktop's browser; false with the reason.
    bool (*openPage)(const std::string& url, std::string& error);
    /// Puts text on the window's clipboard; false with the reason (empty
    /// when no window is open to own it).
    bool (*copyText)(const std::string& text, std::string& error);
    /// The language code of the desktop's first preferred locale ("" if none).
    std::string (*preferredLanguage)();
};

/// The table of the platform linked into this program.
const SdlFace& linkedSdlFace();

/// The platform of this program: linked in, or loaded from its module on the
/// first call. Null, after one error line, when the module cannot be loaded.
const SdlFace* sdlFace();

/// The module's name and the entry that hands out its table (a
/// `const SdlFace* (*)()`).
constexpr const char* kSdlModuleName = "kelvarro-sdl";
constexpr const char* kSdlModuleEntry = "kelvarro_sdl_face";

}  // namespace kel
