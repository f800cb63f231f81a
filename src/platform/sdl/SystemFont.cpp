#include "platform/sdl/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>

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

// A text property of a font (FC_FILE, FC_FAMILY); empty when it has none.
std::string textOf(FcPattern* font, const char* property) {
    FcChar8* text = nullptr;
    if (FcPatternGetString(font, property, 0, &text) != FcResultMatch || !text) return {};
    return reinterpret_cast<const char*>(text);
}

std::string fileOf(FcPattern* font) { return textOf(font, FC_FILE); }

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


// A proportional sans face for English, by name: fontconfig's answer is only
// taken when it is the family asked for (its fallback could be a monospace).
std::string askLatin() {
    if (!FcInit()) return {};
    for (const char* family : {"DejaVu Sans", "Noto Sans"}) {
        std::string found;
        std::string name = std::string(family) + ":style=Book:spacing=proportional";
        if (FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))) {
            FcConfigSubstitute(nullptr, want, FcMatchPattern);
            FcDefaultSubstitute(want);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
                if (textOf(match, FC_FAMILY) == family && isFile(fileOf(match))) found = fileOf(match);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(want);
        }
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace

std::string latinFontFile() {
    static const std::string file = askLatin();
    return file;
}

std::string systemFontFile() {
    // The system's fonts do not change while the game runs: fontconfig is
    // asked once per process.
    static const std::string file = askFontconfig();
    return file;
}

}  // namespace kel::sdlfont
