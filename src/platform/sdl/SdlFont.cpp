#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SystemFont.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <tuple>

#include "engine/Catalogue.h"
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

// A font file is mapped once, however many sizes and renderers open it: the
// font library then reads glyphs from memory instead of seeking in the file
// for each one. A file is known by its identity on disk, so one written anew
// is mapped anew; a mapping goes when the last font made from it is closed.
struct Mapping {
    void* bytes = nullptr;
    size_t size = 0;
    int fonts = 0;
};
using FileId = std::tuple<dev_t, ino_t, off_t, long, long>;
std::map<FileId, Mapping>& mappings() {
    static std::map<FileId, Mapping> held;
    return held;
}
std::map<_TTF_Font*, FileId>& mappedFonts() {
    static std::map<_TTF_Font*, FileId> held;
    return held;
}

/// The mapping of `file` (called with the lock held); null when it cannot be
/// mapped, and the font is then read from the file as it stands.
Mapping* mapFile(const std::string& file, FileId& id) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    Mapping* found = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        id = {st.st_dev, st.st_ino, st.st_size, long(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
        auto it = mappings().find(id);
        if (it != mappings().end()) {
            found = &it->second;
        } else {
            void* at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) found = &(mappings()[id] = Mapping{at, size_t(st.st_size), 0});
        }
    }
    ::close(fd);
    return found;
}
}  // namespace

_TTF_Font* openFont(const std::string& file, int px) {
    std::lock_guard<std::mutex> one(facesLock());
    FileId id;
    Mapping* mapped = mapFile(file, id);
    if (!mapped) return TTF_OpenFont(file.c_str(), px);
    SDL_RWops* rw = SDL_RWFromConstMem(mapped->bytes, int(mapped->size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (font) {
        ++mapped->fonts;
        mappedFonts()[font] = id;
    } else if (mapped->fonts == 0) {
        ::munmap(mapped->bytes, mapped->size);
        mappings().erase(id);
    }
    return font;
}

void closeFont(_TTF_Font* font) {
    if (!font) return;
    std::lock_guard<std::mutex> one(facesLock());
    TTF_CloseFont(font);
    auto made = mappedFonts().find(font);
    if (made == mappedFonts().end()) return;
    auto it = mappings().find(made->second);
    mappedFonts().erase(made);
    if (it != mappings().end() && --it->second.fonts == 0) {
        ::munmap(it->second.bytes, it->second.size);
        mappings().erase(it);
    }
}

std::string resolveFontFile(const std::string& setting) {
    if (!setting.empty()) {
        if (isFile(setting)) return setting;
        log::error("font file unreadable: " + setting + ", using the system font");
    }
    // English reads best in a sans face of its own; the Japanese face's Latin
    // letters are typewriter-like. Without one, the Japanese face still draws it.
    if (catalogue::language() != "ja") {
        const std::string latin = latinFontFile();
        if (!latin.empty()) return latin;
        log::error("no Latin font found (DejaVu Sans or Noto Sans); English is drawn in the Japanese font");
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
