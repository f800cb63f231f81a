// The content lists: the shipped ones load whole and agree with the code's
// enumerations, a maker's additions merge in, and a broken entry is left
// out with a line naming its file and entry while the rest stays.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/files/FolderFileSystem.h"
#include "scene/SceneData.h"
#include "state/Content.h"
#include "state/Enums.h"

namespace kel::testing {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string& shippedLists() {
    static const std::string text = readFile(KEL_SOURCE_DIR "/assets/content.json");
    return text;
}

// Restores the shipped lists for the tests that follow.
class ContentTest : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(loadContentFrom(shippedLists(), "")); }
    static bool said(const std::string& a, const std::string& b = "", const std::string& c = "") {
        for (const auto& l : log::lines())
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos &&
                l.find(c) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ContentTest, ShippedListsLoadWithEveryPictureAndTemplateAndMatchTheCode) {
    // Loaded from the built assets, with every picture and template the
    // lists name looked up: the load reports each one missing.
    auto folder = files::makeFolderFileSystem(KEL_BUILD_DIR "/assets", "");
    setFileSystem(folder.get());
    log::clear();
    const bool ok = loadContent();
    setFileSystem(nullptr);
    for (const std::string& e : content().errors()) ADD_FAILURE() << e;
    ASSERT_TRUE(ok);

    const Content& c = content();
    // The enumerations the build made name the same numbers.
#define KEL_CHECK_AREA(name, value) EXPECT_EQ(areaFromName(#name), std::optional<int>(value));
    KEL_AREA_NO_LIST(KEL_CHECK_AREA)
#define KEL_CHECK_ITEM(name, value) EXPECT_EQ(itemFromName(#name), std::optional<int>(value));
    KEL_ITEM_NO_LIST(KEL_CHECK_ITEM)
#define KEL_CHECK_SWITCH(name, value) EXPECT_EQ(eventSwitchFromName(#name), std::optional<int>(value));
    KEL_EVENTSWITCH_LIST(KEL_CHECK_SWITCH)
    // A save's switch list is indexed by switch number, so the numbers run
    // without a gap, and the list is at least as long as the code's table.
    for (size_t i = 0; i < c.switches().size(); ++i) EXPECT_EQ(c.switches()[i].no, int(i));
    EXPECT_GE(c.switchCount(), int(EVSW_MAX));
    // Each item's switch is its own, and each recipe makes something else.
    std::set<int> switchesOfItems;
    for (const ItemEntry& it : c.items()) EXPECT_TRUE(switchesOfItems.insert(it.sw).second) << it.name;
    for (const RecipeEntry& r : c.recipes()) {
        EXPECT_NE(r.makes, r.first);
        EXPECT_NE(r.makes, r.second);
    }
    // One start and one ending view.
    EXPECT_EQ(c.startArea(), AREA_A_WINDOWSIDE);
    EXPECT_TRUE(c.area(c.endingArea())->ending);
    EXPECT_EQ(c.area(c.endingArea())->templates, std::vector<std::string>{"endingObj"});
}

TEST_F(ContentTest, ABrokenEntryIsLeftOutNamingItsFileAndEntry) {
    struct Case {
        std::string additions;  // merged onto the shipped lists
        std::string line;       // what the error names
        std::string also;
    };
    const Case cases[] = {
        {R"({"areas": [{"no": 30, "name": "AREA_X", "moveDown": "AREA_NOWHERE"}]})",
         "additions.json: areas[0] \"AREA_X\"", "moveDown \"AREA_NOWHERE\" names no area"},
        {R"({"areas": [{"no": 30, "name": "AREA_TV", "moveDown": 1}]})",
         "additions.json: areas[0] \"AREA_TV\"", "the name is listed twice"},
        {R"({"items": [{"no": 30, "name": "ITEM_X", "switch": "EVSW_NONE"}]})",
         "additions.json: items[0] \"ITEM_X\"", "names no switch"},
        {R"({"items": [{"no": 0, "name": "ITEM_X", "switch": 0}]})", "\"ITEM_X\"", "ITEM_NON"},
        {R"({"objects": [{"id": 70, "name": "OBJ_X", "gives": "ITEM_NOTHING"}]})",
         "additions.json: objects[0] \"OBJ_X\"", "gives \"ITEM_NOTHING\" names no item"},
        // An item numbered 0 is left out, and nothing may give or make it by its name.
        {R"({"items": [{"no": 0, "name": "ITEM_NIL", "switch": 0}],
             "objects": [{"id": 72, "name": "OBJ_W", "gives": "ITEM_NIL"}]})",
         "additions.json: objects[0] \"OBJ_W\"", "gives \"ITEM_NIL\" names no item"},
        {R"({"objects": [{"id": 71, "name": "OBJ_Y", "leadsTo": 99}]})",
         "additions.json: objects[0] \"OBJ_Y\"", "leadsTo 99 names no area"},
        {R"({"objects": [{"name": "OBJ_Z"}]})", "additions.json: objects[0] \"OBJ_Z\"",
         "no whole number \"id\""},
        {R"({"recipes": [{"items": ["ITEM_HOUKI"], "makes": "ITEM_ROPE"}]})", "additions.json: recipes[0]",
         "must name two items"},
        {R"({"items": [{"no": 0, "name": "ITEM_NIL", "switch": 0}],
             "recipes": [{"items": ["ITEM_HOUKI", "ITEM_HIMO"], "makes": "ITEM_NIL"}]})",
         "additions.json: recipes[0]", "must name two items"},
        {R"({"hints": [{"switch": "EVSW_SOMETHING", "is": "NON", "texts": ["x"]}]})",
         "additions.json: hints[0]", "row 31"},
        {R"({"hints": [{"switch": "EVSW_ITEM_HIMO", "is": "NON", "also": [["EVSW_ITEM_HIMO", "MAYBE"]],
                        "texts": ["x"]}]})",
         "additions.json: hints[0]", "\"also\""},
        {R"({"areas": 3})", "additions.json: \"areas\" is not a list", ""},
        {R"([1, 2])", "additions.json: not a JSON object", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.additions);
        log::clear();
        EXPECT_FALSE(loadContentFrom(shippedLists(), c.additions));
        EXPECT_TRUE(said(c.line, c.also)) << (log::lines().empty() ? "" : log::lines().back());
        // The game's own lists stand whole beside the bad entry.
        EXPECT_EQ(content().areas().size(), 25u);
        EXPECT_EQ(content().items().size(), 23u);
        EXPECT_EQ(content().objects().size(), 57u);
        EXPECT_EQ(content().hints().size(), 30u);
    }
    // Broken lists of the game itself: nothing to play, said so, no crash.
    log::clear();
    EXPECT_FALSE(loadContentFrom("{not json", ""));
    EXPECT_TRUE(said("content.json: not a JSON object"));
    EXPECT_TRUE(content().areas().empty());
    EXPECT_EQ(content().area(1), nullptr);
    EXPECT_EQ(areaTemplates(1).size(), 0u);
    EXPECT_EQ(moveDownTarget(5), AREA_A_TUTRIALROOM);
}

TEST_F(ContentTest, AdditionsChangeListedEntriesAddNewOnesAndPlaceHintRows) {
    const std::string example = readFile(KEL_SOURCE_DIR "/tests/content-example/additions.json");
    log::clear();
    ASSERT_TRUE(loadContentFrom(shippedLists(), example));
    const Content& c = content();
    // A listed number changes only the fields it names.
    ASSERT_NE(c.area(AREA_TANA), nullptr);
    EXPECT_EQ(c.area(AREA_TANA)->templates, std::vector<std::string>{"tanaHakoPf"});
    EXPECT_EQ(c.area(AREA_TANA)->moveDown, AREA_A_WINDOWSIDE);
    EXPECT_EQ(c.area(AREA_TANA)->name, "AREA_TANA");
    // New entries are named like the game's own, and counted.
    const int box = *areaFromName("AREA_TANA_HAKO"), thread = *itemFromName("ITEM_ITO");
    EXPECT_EQ(c.area(box)->moveDown, AREA_TANA);
    EXPECT_EQ(c.switchCount(), int(EVSW_MAX) + 1);
    EXPECT_EQ(itemName(thread), "ITEM_ITO");
    EXPECT_EQ(c.item(thread)->sw, *eventSwitchFromName("EVSW_ITEM_ITO"));
    EXPECT_EQ(c.object(*std::optional<int>(58))->gives, thread);
    ASSERT_NE(c.recipeFor(ITEM_HOUKI, thread), nullptr);
    EXPECT_EQ(c.recipeFor(ITEM_HOUKI, thread)->makes, ITEM_HOUKI_HIMO);
    EXPECT_EQ(c.recipeFor(ITEM_HOUKI, ITEM_HIMO)->makes, ITEM_HOUKI_HIMO) << "the game's own recipe stays";

    // The string and the thread exclude each other: each is gone once the other is taken.
    EXPECT_EQ(c.object(58)->shownWhile, (std::vector<std::pair<int, int>>{{EVSW_ITEM_HIMO, NON}}));
    EXPECT_EQ(c.object(27)->shownWhile, (std::vector<std::pair<int, int>>{{c.item(thread)->sw, NON}}));
    EXPECT_EQ(c.object(27)->gives, ITEM_HIMO) << "a changed entry keeps the fields it does not name";

    // The hints follow either way: the changed string row names both places
    // while neither is found, the new row follows the thread, and once the
    // broom has its string, whichever way, the hints go on as before.
    std::vector<int> sw(size_t(c.switchCount()), NON);
    auto hint = [&] { return hintTextsFor([&](int i) { return sw[size_t(i)]; }); };
    sw[EVSW_ITEM_ZOUKIN] = sw[EVSW_ITEM_HOUKI] = GET;
    EXPECT_EQ(hint(), std::vector<std::string>{"トイレか、棚の上の箱を\n調べてみよう"});
    sw[size_t(c.item(thread)->sw)] = GET;
    EXPECT_EQ(hint(), std::vector<std::string>{"糸をホウキに\n結びつけてみよう"});
    sw[EVSW_ITEM_HOUKI_HIMO] = GET;
    EXPECT_EQ(hint(), std::vector<std::string>{"布団をよく調べてみよう"});
    sw[size_t(c.item(thread)->sw)] = NON;
    sw[EVSW_ITEM_HIMO] = GET;
    EXPECT_EQ(hint(), std::vector<std::string>{"布団をよく調べてみよう"});

    // A change or a placement naming a row the list does not have is said so.
    log::clear();
    EXPECT_FALSE(loadContentFrom(shippedLists(),
                                 R"({"hints": [{"change": ["EVSW_ITEM_ROPE", "ON"], "texts": ["y"]}]})"));
    EXPECT_TRUE(said("\"change\" names no row"));
    EXPECT_EQ(content().hints().size(), 30u);
    // A row placed before one the list does not have goes last, said so.
    log::clear();
    EXPECT_FALSE(loadContentFrom(shippedLists(), R"({"hints": [{"before": ["EVSW_ITEM_ROPE", "ON"],
        "switch": "EVSW_ITEM_ROPE", "is": "GET", "texts": ["x"]}]})"));
    EXPECT_TRUE(said("\"before\" names no row"));
    EXPECT_EQ(content().hints().back().texts, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace kel::testing
