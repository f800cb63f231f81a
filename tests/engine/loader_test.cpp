// The loader: bad data is reported with its file and field and only the bad
// object is left out; references by path in scenes and in templates.
#include "engine/EngineFixture.h"

namespace kel::testing {
namespace {

// One row of the table below, run as a test of its own. The row's JSON goes into a scene between
// two good objects, and the other fields say what has to be logged and which names can be found
// afterwards. `kept` and `leftOut` may both be empty, in which case only the log line and the two
// neighbours are checked.
struct BadCase {
    const char* what;
    // Raw JSON without the enclosing brackets. It must not be empty: commas are put on both sides
    // of it, and two commas in a row would spoil the whole file instead of one object.
    const char* objects;           // the scene's object list
    std::vector<std::string> say;  // pieces of one log line, beside the file name
    std::vector<std::string> kept, leftOut;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

// EngineTest gives the running engine and WithParamInterface adds GetParam(). Tests written with
// TEST_P on this class run once for each row instantiated below.
class BadDataTest : public EngineTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDataTest, ReportsFileAndFieldAndLeavesOnlyThatObjectOut) {
    const BadCase& c = GetParam();
    // The text stops inside the components array, so it does not parse. It is written for every
    // row, but matters only to the row that names it as its prefab.
    writePrefab("Garbled", R"({"name": "Garbled", "components": [)");
    // "Before" shows that objects already read survive the bad one, and "After" shows that reading
    // went on past it.
    writeScene("Bad", std::string("{\"objects\": [{\"name\": \"Before\"},") + c.objects +
                          ", {\"name\": \"After\"}]}");
    // One bad object does not make the load fail. False is for a file that cannot be parsed at
    // all, as in the malformed scene test further down.
    ASSERT_TRUE(world().loadSceneNow("Bad", LoadMode::Single));
    frames(1);

    // The row is const, so its pieces are copied before the file name joins them. The file, the
    // object and the field must all stand in the same line; spread over several lines they do not
    // count.
    std::vector<std::string> pieces = c.say;
    pieces.push_back(std::string("Scenes/Bad.json"));
    EXPECT_NE(logLineWith(pieces), "") << c.what << "\nlog:\n" << allLog();
    EXPECT_NE(find("Before"), nullptr) << c.what;
    EXPECT_NE(find("After"), nullptr) << c.what;
    // Children are looked up by their bare name too: "Fine" is found although it sits under
    // "Holder".
    for (auto& name : c.kept) EXPECT_NE(find(name), nullptr) << c.what << ": " << name;
    // The row with the garbled template lists both "Placed" and "Garbled", so neither the name
    // given in the scene nor that of the template may be left behind.
    for (auto& name : c.leftOut) EXPECT_EQ(find(name), nullptr) << c.what << ": " << name;
}

// The data may spell an enum either way, and both objects must end up with the same mood: 2 is the
// number of ANGRY, as the enumName check confirms.
TEST_F(EngineTest, NamedEnumFieldsTakeTheirNameOrTheirNumber) {
    loadObjects(R"({"name": "ByName", "components": [{"type": "Recorder", "mood": "ANGRY"}]},
                   {"name": "ByNumber", "components": [{"type": "Recorder", "mood": 2}]})");
    for (const char* name : {"ByName", "ByNumber"})
        EXPECT_EQ(find(name)->getComponent<Recorder>()->mood, Recorder::ANGRY) << name;
    EXPECT_EQ(enumName<Recorder::Mood>(2), "ANGRY");
    EXPECT_EQ(enumFromName<Recorder::Mood>("1"), 1);  // numbers pass through, as in the data
    // The whole text has to be a name or a number. "ANGRY2" begins with a valid name and ends in a
    // digit but is neither, so the result is empty.
    EXPECT_FALSE(enumFromName<Recorder::Mood>("ANGRY2").has_value());
}

// A fault in a component or field drops the object that holds it, and no more: with a size of [1]
// on "Holder/Broken", that child goes while its parent and its sibling "Fine" stay. A handler that
// names an unknown method is milder, being logged while "Broken" is kept. Fields are reported as
// component and field joined by a dot, such as "SpriteRenderer.sprit", and nested objects by their
// path.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDataTest,
    ::testing::Values(
        // Once read before it was checked, which threw out of the loader.
        BadCase{"a name that is not a string",
                R"({"name": [0, 0, 0], "components": [{"type": "SpriteRenderer"}]})",
                {"field \"name\" missing or not a string"},
                {},
                {}},
        BadCase{"unknown component",
                R"({"name": "Broken", "components": [{"type": "NoSuchThing"}]})",
                {"Broken", "NoSuchThing"},
                {},
                {"Broken"}},
        BadCase{"unknown field",
                R"({"name": "Broken", "components": [{"type": "SpriteRenderer", "sprit": "Images/a"}]})",
                {"Broken", "SpriteRenderer.sprit"},
                {},
                {"Broken"}},
        BadCase{"bad field type",
                R"({"name": "Broken", "components": [{"type": "SpriteRenderer", "order": "high"}]})",
                {"Broken", "SpriteRenderer.order", "integer"},
                {},
                {"Broken"}},
        BadCase{"enum value by an unknown name",
                R"({"name": "Broken", "components": [{"type": "Recorder", "mood": "SULKY"}]})",
                {"Broken", "Recorder.mood", "SULKY"},
                {},
                {"Broken"}},
        BadCase{"handler calling a method nobody has",
                R"({"name": "Broken", "components": [{"type": "Recorder"},
                    {"type": "TapTrigger", "onTap": [{"method": "hitt"}]}]})",
                {"Broken", "handler method \"hitt\""},
                {"Broken"},
                {}},
        BadCase{"reference not in ref form",
                R"({"name": "Broken", "components": [{"type": "Recorder", "target": "Before"}]})",
                {"Broken", "Recorder.target"},
                {},
                {"Broken"}},
        BadCase{"unknown object field",
                R"({"name": "Broken", "colour": [1, 0, 0]})",
                {"Broken", "colour"},
                {},
                {"Broken"}},
        BadCase{"bad position",
                R"({"name": "Broken", "position": "left"})",
                {"Broken", "position"},
                {},
                {"Broken"}},
        // The reference read before the bad component must not be resolved into the dropped object.
        BadCase{
            "bad component after a reference",
            R"({"name": "Broken", "components": [{"type": "Recorder", "target": {"ref": "After"}}, {"type": "Nope"}]})",
            {"Broken", "Nope"},
            {},
            {"Broken"}},
        BadCase{
            "bad child, parent kept",
            R"({"name": "Holder", "children": [{"name": "Broken", "components": [{"type": "Image", "size": [1]}]},
                                                    {"name": "Fine"}]})",
            {"Holder/Broken", "Image.size"},
            {"Holder", "Fine"},
            {"Broken"}},
        BadCase{"template that is not JSON",
                R"({"prefab": "Garbled", "name": "Placed"})",
                {"Garbled"},
                {},
                {"Placed", "Garbled"}},
        BadCase{"template that does not exist",
                R"({"prefab": "Nowhere", "name": "Placed"})",
                {"Nowhere"},
                {},
                {"Placed"}}));

// A file that does not parse is refused as a whole, unlike one with a single bad object. A Single
// load replaces the current scene, so the failure has to be known before anything of that scene is
// taken down.
TEST_F(EngineTest, MalformedSceneFileIsReportedAndNothingChanges) {
    loadObjects(R"({"name": "Stay"})");
    writeScene("Torn", R"({"objects": [{"name": "Half")");
    EXPECT_FALSE(world().loadSceneNow("Torn", LoadMode::Single));
    EXPECT_NE(logLineWith({std::string("Scenes/Torn.json"), "malformed"}), "") << allLog();
    EXPECT_EQ(world().activeSceneName(), "Test");
    EXPECT_NE(find("Stay"), nullptr);

    // Asked for at the end of a frame, the same: the game stays where it is.
    world().loadScene("Torn", LoadMode::Single);
    // loadScene only puts in the request. Without this frame the load would not be tried, and the
    // two checks below would prove nothing.
    frames(1);
    EXPECT_EQ(world().activeSceneName(), "Test");
    EXPECT_NE(find("Stay"), nullptr);
}

// "Wiring" comes before "Room" in the list, so its references name objects that have not been read
// yet. They can only be resolved once the whole list exists. A path starts with the name of a root
// object and goes down one child for each slash.
TEST_F(EngineTest, SceneReferencesResolveByPath) {
    loadObjects(R"({"name": "Wiring", "components": [{"type": "Recorder",
                       "target": {"ref": "Room/shelf/book"},
                       "targets": [{"ref": "Room"}, {"ref": "Room/shelf"}, null]}]},
                   {"name": "Room", "children": [{"name": "shelf", "children": [{"name": "book"}]}]},
                   {"name": "Dangling", "components": [{"type": "Recorder", "target": {"ref": "Room/attic"}}]})");
    auto* r = comp<Recorder>("Wiring");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->target);
    EXPECT_EQ(r->target->name(), "book");
    EXPECT_EQ(r->target->parent()->name(), "shelf");
    // A null entry keeps its place in the list as an empty reference, so the entries around it do
    // not shift.
    ASSERT_EQ(r->targets.size(), 3u);
    EXPECT_EQ(r->targets[0].get(), find("Room"));
    EXPECT_EQ(r->targets[1].get(), find("shelf"));
    EXPECT_FALSE(r->targets[2]);

    // A path to nothing is reported and left empty; the object itself stays.
    ASSERT_NE(comp<Recorder>("Dangling"), nullptr);
    // Here the reference has the right form and only its target is missing. One in the wrong form,
    // such as a plain string, drops the whole object, as the table above shows.
    EXPECT_FALSE(comp<Recorder>("Dangling")->target);
    EXPECT_NE(logLineWith({"Room/attic", "names no object"}), "") << allLog();
}

// A lamp whose parts point at each other: "." is the template's root.
const char* kLamp = R"({"name": "Lamp", "position": [10, 20],
    "components": [{"type": "Recorder", "label": "lamp", "target": {"ref": "bar/bulb"}, "targets": [{"ref": "."}]}],
    "children": [{"name": "bar", "position": [0, 5],
                  "children": [{"name": "bulb", "components": [{"type": "Recorder", "label": "bulb", "target": {"ref": "."}}]}]}]})";

// Two copies of one template live side by side, and each must be wired to its own parts. Resolving
// the paths by a search of the whole scene would let both lamps share one bulb.
TEST_F(EngineTest, TemplateReferencesStayInsideEachCopy) {
    writePrefab("Lamp", kLamp);
    loadObjects(R"({"name": "Holder", "position": [100, 0]})");
    // A world position, although the copy gets a parent. Holder stands at (100, 0), so taken as a
    // local offset this would put the lamp at (50, -60) and fail the check below.
    Vec3 at{-50, -60, 0};
    // The template can be named with or without its folder; either way templateName() gives
    // "Lamp".
    GameObject* a = world().instantiate("Prefabs/Lamp", nullptr);
    GameObject* b = world().instantiate("Lamp", find("Holder"), &at);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    EXPECT_TRUE(near(a->position(), {10, 20, 0}));  // the template's own place
    EXPECT_TRUE(near(b->position(), at));
    EXPECT_EQ(b->parent(), find("Holder"));
    EXPECT_EQ(a->templateName(), "Lamp");
    for (GameObject* lamp : {a, b}) {
        auto* rec = lamp->getComponent<Recorder>();
        GameObject* bulb = lamp->findChild("bar/bulb");
        ASSERT_NE(bulb, nullptr);
        EXPECT_EQ(rec->target.get(), bulb);
        ASSERT_EQ(rec->targets.size(), 1u);
        EXPECT_EQ(rec->targets[0].get(), lamp);
        // "." means the root of the template, even when written on a part two levels down, and not
        // the object that holds the reference.
        EXPECT_EQ(bulb->getComponent<Recorder>()->target.get(), lamp);
        // References inside the copy are filled in before its components wake, so awake code may
        // use them.
        EXPECT_TRUE(rec->awakeSawTarget);
    }
}

// What the scene entry gives, here name, position and active state, overrides the template, while
// the references inside it still resolve. Other scene objects reach into the copy through its
// placed name, as "DeskLamp/bar/bulb".
TEST_F(EngineTest, TemplatePlacedInASceneIsNamedPlacedAndReachable) {
    writePrefab("Lamp", kLamp);
    loadObjects(R"({"prefab": "Lamp", "name": "DeskLamp", "position": [200, -100]},
                   {"prefab": "Lamp", "name": "NightLamp", "active": false},
                   {"name": "Switch", "components": [{"type": "Recorder", "target": {"ref": "DeskLamp/bar/bulb"}}]})");
    GameObject* desk = find("DeskLamp");
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->templateName(), "Lamp");
    EXPECT_TRUE(near(desk->position(), {200, -100, 0}));
    // The bar adds (0, 5) to the lamp's (200, -100) and the bulb has no offset of its own, which
    // gives (200, -95). A bare name finds the bulb at any depth here, while the next line spells
    // out its path.
    EXPECT_TRUE(near(desk->findChild("bulb")->position(), {200, -95, 0}));
    EXPECT_EQ(desk->getComponent<Recorder>()->target.get(), desk->findChild("bar/bulb"));
    EXPECT_EQ(comp<Recorder>("Switch")->target.get(), desk->findChild("bar/bulb"));
    EXPECT_EQ(find("NightLamp"), nullptr);  // placed switched off
    EXPECT_EQ(find("Lamp"), nullptr);       // the template's own name is replaced
}

}  // namespace
}  // namespace kel::testing
