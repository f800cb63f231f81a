/*
 * Turns a .mo file into a hash map of source text to translation and answers lookups from it. A
 * language choice becomes an asset path, the bytes read there are bounds-checked and parsed, and
 * lookups then read the map. With no pair for a text, the text itself comes back.
 */
#include "engine/MoCatalogue.h"

#include <cstdint>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"

namespace kel::catalogue {

bool MoCatalogue::use(const std::string& language) {
    const std::string path = "locale/" + language + "/LC_MESSAGES/kelvarro.mo";
    std::string bytes, why;
    if (!fileSystem().readAsset(path, bytes)) {
        log::error("catalogue: " + path + " is missing");
        return false;
    }
    if (!load(bytes, why)) {
        log::error("catalogue: " + path + " is unreadable: " + why);
        return false;
    }
    return true;
}

std::string MoCatalogue::find(const std::string& source) {
    auto it = texts_.find(source);
    // An empty translation counts as untranslated, so the source shows instead of a blank.
    return it == texts_.end() || it->second.empty() ? source : it->second;
}

bool MoCatalogue::load(const std::string& bytes, std::string& why) {
    texts_.clear();
    bool swap = false;
    auto word = [&](size_t at, uint32_t& out) {
        // Testing `at` first keeps the unsigned subtraction from wrapping.
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        out = swap ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                   : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        return true;
    };
    uint32_t magic = 0, count = 0, originals = 0, translations = 0;
    if (!word(0, magic)) return why = "too short", false;
    if (magic != 0x950412deu) {
        // A big-endian file reads as 0xde120495 at first; swap then stays set for the words that
        // follow.
        swap = true;
        word(0, magic);
        if (magic != 0x950412deu) return why = "not a .mo file", false;
    }
    if (!word(8, count) || !word(12, originals) || !word(16, translations)) return why = "no table", false;
    auto text = [&](uint32_t table, uint32_t i, std::string& out) {
        uint32_t length = 0, offset = 0;
        // Entries are 8 bytes, length then offset: entry 3 of a table at 28 has them at 52 and 56.
        if (!word(size_t(table) + 8ull * i, length) || !word(size_t(table) + 8ull * i + 4, offset)) return false;
        if (offset > bytes.size() || bytes.size() - offset < length) return false;
        out.assign(bytes, offset, length);
        return true;
    };
    // Filled aside, so a bad entry midway leaves texts_ empty, not half filled.
    std::unordered_map<std::string, std::string> texts;
    for (uint32_t i = 0; i < count; ++i) {
        std::string from, to;
        if (!text(originals, i, from) || !text(translations, i, to)) return why = "a text lies outside the file", false;
        if (!from.empty()) texts.emplace(std::move(from), std::move(to));  // "" is the header
    }
    texts_ = std::move(texts);
    return true;
}

}  // namespace kel::catalogue
