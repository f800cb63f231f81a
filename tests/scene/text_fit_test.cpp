// Every player text of both languages, laid out in the box it is shown in
// as the renderer lays it out, at the smallest and a middle window size:
// no line may be wider than its box and the lines may not overflow its
// height. The texts are those of the template (po/kelvarro.pot), so a text
// added to the game is checked the day it is catalogued; where a text is
// shown follows from where it comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/Json.h"
#include "platform/device/GettextCatalogue.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string where;  // the first "#:" location
    std::string text;
};

std::string unquote(const std::string& line) {
    std::string out;
    size_t a = line.find('"'), b = line.rfind('"');
    for (size_t i = a + 1; i < b; ++i) {
        if (line[i] == '\\' && i + 1 < b) {
            char e = line[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The msgids of a template and where each comes from: the format
// po/update.sh writes, one entry a blank-line-separated block.
std::vector<Entry> templateEntries(const fs::path& pot) {
    std::ifstream in(pot);
    std::vector<Entry> out;
    std::string line, where, id;
    bool inId = false;
    auto flush = [&] {
        if (!id.empty()) out.push_back({where, id});
        where.clear();
        id.clear();
        inId = false;
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
        } else if (line.rfind("#: ", 0) == 0) {
            if (where.empty()) where = line.substr(3, line.find(' ', 3) - 3);
        } else if (line.rfind("msgid ", 0) == 0) {
            inId = true;
            id = unquote(line);
        } else if (line.rfind("msgstr", 0) == 0) {
            inId = false;
        } else if (inId && line[0] == '"') {
            id += unquote(line);
        }
    }
    flush();
    return out;
}

struct Box {
    std::string name;
    float w = 0, h = 0, fontSize = 36, lineSpacing = 1.3f;
    size_t maxLines = 99;  // the message bar reads best in two
};

std::optional<Box> textBoxOf(const Json& object, const std::string& name) {
    if (!object.contains("components")) return std::nullopt;
    for (const Json& c : object["components"]) {
        if (c.value("type", "") != "Text") continue;
        Box b;
        b.name = name;
        b.w = c.contains("size") ? c["size"][0].get<float>() : 600;
        b.h = c.contains("size") ? c["size"][1].get<float>() : 100;
        b.fontSize = c.value("fontSize", 36.0f);
        b.lineSpacing = c.value("lineSpacing", 1.3f);
        return b;
    }
    return std::nullopt;
}

// Every Text of a scene or template file, by its object's path and by the
// text the data gives it.
void collectBoxes(const Json& object, const std::string& path, std::map<std::string, Box>& byPath,
                  std::multimap<std::string, Box>& byText) {
    std::string here = path.empty() ? object.value("name", "") : path + "/" + object.value("name", "");
    if (auto b = textBoxOf(object, here)) {
        byPath[here] = *b;
        for (const Json& c : object["components"])
            if (c.value("type", "") == "Text" && c.contains("text")) byText.emplace(c["text"].get<std::string>(), *b);
    }
    if (object.contains("children"))
        for (const Json& child : object["children"]) collectBoxes(child, here, byPath, byText);
    if (object.contains("objects"))
        for (const Json& child : object["objects"]) collectBoxes(child, "", byPath, byText);
}

struct DataFile {
    std::map<std::string, Box> byPath;
    std::multimap<std::string, Box> byText;
};

DataFile readData(const std::string& relative) {
    std::ifstream in(fs::path(KEL_SOURCE_DIR) / relative);
    Json j = Json::parse(in, nullptr, false);
    DataFile f;
    if (j.is_discarded()) {
        ADD_FAILURE() << relative << " is not JSON";
        return f;
    }
    collectBoxes(j, "", f.byPath, f.byText);
    return f;
}

Box find(const DataFile& f, const std::string& path, const char* file) {
    for (const auto& [p, b] : f.byPath)
        if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0) return b;
    ADD_FAILURE() << file << " has no Text at " << path;
    return {};
}

TEST(TextFit, EveryTextOfBothLanguagesFitsItsBox) {
    const std::vector<Entry> entries = templateEntries(fs::path(KEL_SOURCE_DIR) / "po/kelvarro.pot");
    ASSERT_GT(entries.size(), 60u) << "the template was read";

    Box messageBar = find(readData("assets/Scenes/GameScene.json"), "textPanel/blackBar/textObj", "GameScene");
    messageBar.maxLines = 2;
    const Box dialog = find(readData("assets/Prefabs/MessageDialog.json"), "panel/message", "MessageDialog");
    const Box notice = find(readData("assets/Prefabs/ShareNotice.json"), "panel/message", "ShareNotice");
    std::map<std::string, DataFile> data;

    // Where each text is shown, by where it comes from.
    struct Placed {
        std::string where, text;
        Box box;
    };
    std::vector<Placed> placed;
    std::string noticeLines;
    for (const Entry& e : entries) {
        const std::string file = e.where.substr(0, e.where.find(':'));
        if (file.rfind("assets/Scenes/", 0) == 0 || file.rfind("assets/Prefabs/", 0) == 0) {
            if (!data.count(file)) data[file] = readData(file);
            auto range = data[file].byText.equal_range(e.text);
            if (range.first == range.second) ADD_FAILURE() << file << ": no Text shows \"" << e.text << "\"";
            for (auto it = range.first; it != range.second; ++it) placed.push_back({e.where, e.text, it->second});
        } else if (file == "src/services/MyUtility.cpp") {
            placed.push_back({e.where, e.text, notice});
        } else if (file == "src/state/GameManager.h" || file == "src/services/AdManager.cpp" ||
                   (file == "src/scene/SceneData.cpp" && e.text.find('\n') != std::string::npos)) {
            placed.push_back({e.where, e.text, dialog});  // the dialogs
        } else {
            placed.push_back({e.where, e.text, messageBar});  // messages, hints, the opening lines
        }
    }

    desktop::GettextCatalogue catalogues(desktop::GettextCatalogue::defaultDir());
    catalogue::setReader(&catalogues);
    struct Size {
        int w, h;
    } sizes[] = {{225, 360}, {450, 720}};
    for (const char* language : {"ja", "en"}) {
        catalogue::setLanguage(language);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            PlatformParts p = makeHeadlessPlatform(size.w, size.h, "");
            auto* r = dynamic_cast<SdlRenderer*>(p.renderer.get());
            ASSERT_TRUE(r);
            const float scale = size.w / 720.0f;  // the design frame is 720 wide, 1152 high
            int bad = 0;
            for (const Placed& t : placed) {
                const std::string shown = catalogue::tr(t.text);
                const float w = t.box.w * scale, h = t.box.h * scale;
                SdlRenderer::TextExtent e = r->textExtent(shown, t.box.fontSize * scale, w, t.box.lineSpacing);
                ASSERT_FALSE(e.lines.empty()) << "no font to lay out with";
                if (e.widest > w + 0.5f || e.height > h + 0.5f || e.lines.size() > t.box.maxLines) {
                    ++bad;
                    ADD_FAILURE() << t.where << " in " << t.box.name << ": \"" << shown << "\" takes " << e.widest
                                  << "x" << e.height << " of " << w << "x" << h << " (" << e.lines.size()
                                  << " lines)";
                }
            }
            EXPECT_EQ(0, bad) << "of " << placed.size() << " texts";
        }
    }
    catalogue::setLanguage("ja");
    catalogue::setReader(nullptr);
}

}  // namespace
}  // namespace kel
