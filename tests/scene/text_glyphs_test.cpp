// Every text the game can put on screen must be drawable in the font of its
// language (Japanese, and English as the catalogue has it):
// the hints, the opening script, the error dialog, every text of every scene
// and template, and every Japanese literal in the game's code (the messages of
// the escape objects, the dialogs of the services). A missing glyph would
// show as a blank box on the phone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/Json.h"
#include "platform/device/GettextCatalogue.h"
#include "platform/sdl/SdlPlatform.h"
#include "scene/SceneData.h"
#include "state/Settings.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

struct Shown {
    std::string where;
    std::string text;
};

bool hasNonAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return true;
    return false;
}

// Line breaks and tabs are layout, not glyphs.
std::string drawable(const std::string& s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    return out;
}

void collectJsonTexts(const Json& j, const std::string& where, std::vector<Shown>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "text" && it.value().is_string())
                out.push_back({where, it.value().get<std::string>()});
            else
                collectJsonTexts(it.value(), where, out);
        }
    } else if (j.is_array()) {
        for (const Json& e : j) collectJsonTexts(e, where, out);
    }
}

void collectDataTexts(const fs::path& folder, std::vector<Shown>& out, int& files) {
    if (!fs::exists(folder)) return;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        Json j = Json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path() << " is not JSON";
        ++files;
        collectJsonTexts(j, entry.path().filename().string(), out);
    }
}

// String literals of the game's code that carry Japanese, with the common
// escapes undone. Comment lines are skipped.
void collectCodeTexts(const fs::path& src, std::vector<Shown>& out) {
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            auto first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                std::string raw = (*it)[1];
                if (!hasNonAscii(raw)) continue;
                std::string text;
                for (size_t i = 0; i < raw.size(); ++i) {
                    if (raw[i] == '\\' && i + 1 < raw.size()) {
                        char e = raw[++i];
                        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    } else {
                        text += raw[i];
                    }
                }
                out.push_back(
                    {entry.path().lexically_relative(src).string() + ":" + std::to_string(n), text});
            }
        }
    }
}

std::vector<Shown> everyShownText() {
    std::vector<Shown> texts;
    for (const std::string& t : allHintTexts()) texts.push_back({"hint table", t});
    for (const std::string& t : scriptTexts(openingScript())) texts.push_back({"opening script", t});
    texts.push_back({"reward error dialog", kRewardErrorText});
    size_t fromCode = texts.size();

    int files = 0;
    collectDataTexts(fs::path(KEL_SOURCE_DIR) / "assets/Scenes", texts, files);
    collectDataTexts(fs::path(KEL_SOURCE_DIR) / "assets/Prefabs", texts, files);
    EXPECT_GT(files, 0);
    size_t fromData = texts.size() - fromCode;
    collectCodeTexts(fs::path(KEL_SOURCE_DIR) / "src", texts);

    EXPECT_GE(fromCode, 40u) << "the hints and the opening are all there";
    EXPECT_GT(fromData, 5u) << "the scenes' own texts were found";
    return texts;
}

// Japanese in the Japanese face; English, as the English catalogue gives it,
// in the Latin face the game draws English in.
TEST(TextGlyphs, EveryShownTextIsInTheFontOfItsLanguage) {
    const std::vector<Shown> texts = everyShownText();
    desktop::GettextCatalogue catalogues(desktop::GettextCatalogue::defaultDir());
    catalogue::setReader(&catalogues);
    const std::string font = settings().fontFile;  // empty: the system font the game finds
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        catalogue::setLanguage(language);
        int bad = 0, checked = 0;
        for (const Shown& s : texts) {
            std::string shown = catalogue::tr(s.text);
            // Log lines in Japanese are found among the code's literals too;
            // they are no player text and have no translation.
            if (catalogue::language() == "en" && shown == s.text && hasNonAscii(shown)) continue;
            std::string text = drawable(shown);
            if (text.empty()) continue;
            ++checked;
            std::string missing;
            if (!fontHasGlyphs(font, text, &missing)) {
                ++bad;
                ADD_FAILURE() << s.where << ": \"" << shown << "\" has no glyph for " << missing;
            }
        }
        EXPECT_EQ(0, bad) << "of " << checked << " texts";
        EXPECT_GT(checked, 60) << "the catalogue was read";
    }
    catalogue::setLanguage("ja");
    catalogue::setReader(nullptr);
}

}  // namespace
}  // namespace kel
