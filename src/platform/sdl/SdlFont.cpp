#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SystemFont.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/Log.h"
#include "engine/TextLayout.h"

namespace kel::sdlfont {
namespace {

bool isFile(const std::string& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f, ec);
}

std::mutex& facesLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

_TTF_Font* openFont(const std::string& file, int px) {
    std::lock_guard<std::mutex> one(facesLock());
    return TTF_OpenFont(file.c_str(), px);
}

void closeFont(_TTF_Font* font) {
    if (!font) return;
    std::lock_guard<std::mutex> one(facesLock());
    TTF_CloseFont(font);
}

std::string resolveFontFile(const std::string& setting) {
    if (!setting.empty()) {
        if (isFile(setting)) return setting;
        log::error("font file unreadable: " + setting + ", using the system Japanese font");
    }
    const std::string found = systemFontFile();
    if (found.empty()) log::error("no Japanese font found (fontconfig lang=ja)");
    return found;
}

bool hasEveryGlyph(_TTF_Font* font, const std::string& utf8, std::string* missing) {
    std::set<uint32_t> absent;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        i = kel::text::nextCodePoint(utf8, i, cp);
        if (cp < 0x20 || cp == 0x7F) continue;  // line breaks and tabs are layout, not glyphs
        if (!font || !TTF_GlyphIsProvided32(font, cp)) absent.insert(cp);
    }
    if (missing) {
        missing->clear();
        for (uint32_t cp : absent) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            if (!missing->empty()) *missing += ' ';
            *missing += code;
        }
    }
    return absent.empty();
}

}  // namespace kel::sdlfont
