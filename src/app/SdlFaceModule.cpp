// The game itself loads its SDL platform from kelvarro-sdl.so the first time
// a run needs a window or pixels, after the system font's module it builds
// on, each with its symbols open to the modules loaded after it (the sound
// shares the platform's SDL session count).
#include "app/Modules.h"
#include "platform/sdl/SdlFace.h"
#include "platform/sdl/SystemFont.h"

namespace kel {

const SdlFace* sdlFace() {
    static const SdlFace* face = [] {
        // The font module first: fontconfig reads its configuration while
        // the platform's libraries load.
        using Soon = void (*)();
        auto soon = reinterpret_cast<Soon>(
            app::moduleEntry(sdlfont::kFontModuleName, sdlfont::kFontModuleEntry, true));
        if (!soon) return static_cast<const SdlFace*>(nullptr);
        soon();
        using Entry = const SdlFace* (*)();
        auto entry = reinterpret_cast<Entry>(app::moduleEntry(kSdlModuleName, kSdlModuleEntry, true));
        return entry ? entry() : nullptr;
    }();
    return face;
}

}  // namespace kel
