#include "platform/sdl/SdlFont.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <future>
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

// The system's fonts do not change while the game runs: fontconfig is asked
// once per process.
std::shared_future<std::string>& systemFont() {
    static std::shared_future<std::string> answer;
    return answer;
}
std::once_flag asked;

void ask(bool onItsOwnThread) {
    std::call_once(asked, [onItsOwnThread] {
        if (onItsOwnThread) {
            try {
                systemFont() = std::async(std::launch::async, askFontconfig).share();
                return;
            } catch (const std::system_error&) {
                // no thread to be had: asked below, when needed
            }
        }
        std::promise<std::string> now;
        now.set_value(askFontconfig());
        systemFont() = now.get_future().share();
    });
}

}  // namespace

void lookUpSystemFontSoon() { ask(true); }

std::string resolveFontFile(const std::string& setting) {
    if (!setting.empty()) {
        if (isFile(setting)) return setting;
        log::error("font file unreadable: " + setting + ", using the system Japanese font");
    }
    ask(false);
    const std::string& found = systemFont().get();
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
