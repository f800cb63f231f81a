#include "platform/sdl/SdlFont.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/Log.h"
#include "engine/TextLayout.h"

namespace kel::sdlfont {
namespace {

bool isFile(const std::string& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f, ec);
}

bool speaksJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

std::string fileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    return reinterpret_cast<const char*>(file);
}

// fontconfig always answers a match with *some* font, often a Latin one, so the
// answer is only taken when it really covers Japanese.
std::string askFontconfig() {
    if (!FcInit()) return {};
    std::string found;
    if (FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"))) {
        FcConfigSubstitute(nullptr, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
            if (speaksJapanese(match)) found = fileOf(match);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(want);
    }
    if (!found.empty()) return found;

    FcPattern* anyJa = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_LANG, nullptr);
    if (anyJa && fields) {
        if (FcFontSet* fonts = FcFontList(nullptr, anyJa, fields)) {
            for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
                std::string f = fileOf(fonts->fonts[i]);
                if (isFile(f)) found = f;
            }
            FcFontSetDestroy(fonts);
        }
    }
    if (fields) FcObjectSetDestroy(fields);
    if (anyJa) FcPatternDestroy(anyJa);
    return found;
}

}  // namespace

std::string resolveFontFile(const std::string& setting) {
    if (!setting.empty()) {
        if (isFile(setting)) return setting;
        log::error("font file unreadable: " + setting + ", using the system Japanese font");
    }
    // The system's fonts do not change while the game runs; ask once per process.
    static const std::string systemFont = askFontconfig();
    if (systemFont.empty()) log::error("no Japanese font found (fontconfig lang=ja)");
    return systemFont;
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
