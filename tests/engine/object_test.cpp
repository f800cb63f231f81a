// Scene objects: transforms down the tree, destruction at the end of the
// frame, and objects kept across a scene change.
#include "engine/EngineFixture.h"

namespace kel::testing {
namespace {

struct TransformCase {
    const char* what;
    Vec3 parentPos, parentScale, childLocal, childScale;
    Vec3 childWorld, childLossy;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.what; }

class TransformTest : public EngineTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTest, WorldPositionFollowsParentsAndScale) {
    const TransformCase& c = GetParam();
    GameObject* root = world().createObject("root");
    root->setLocalPosition({5, -5, 0});  // a grandparent, so two levels compose
    GameObject* parent = world().createObject("parent", root);
    parent->setLocalPosition(c.parentPos);
    parent->setLocalScale(c.parentScale);
    GameObject* child = world().createObject("child", parent);
    child->setLocalPosition(c.childLocal);
    child->setLocalScale(c.childScale);

    Vec3 want = c.childWorld + Vec3{5, -5, 0};
    EXPECT_TRUE(near(child->position(), want)) << c.what;
    EXPECT_TRUE(near(child->lossyScale(), c.childLossy)) << c.what;

    // Setting the world position is the inverse of reading it.
    child->setPosition({-40, 70, 0});
    EXPECT_TRUE(near(child->position(), {-40, 70, 0})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformTest,
    ::testing::Values(
        TransformCase{
            "plain offset", {100, 50, 0}, {1, 1, 1}, {10, 10, 0}, {1, 1, 1}, {110, 60, 0}, {1, 1, 1}},
        TransformCase{"parent scale stretches the offset",
                      {100, 50, 0},
                      {2, 3, 1},
                      {10, 10, 0},
                      {1, 1, 1},
                      {120, 80, 0},
                      {2, 3, 1}},
        TransformCase{
            "scales multiply", {0, 0, 0}, {2, 2, 1}, {-10, 5, 0}, {0.5f, 4, 1}, {-20, 10, 0}, {1, 8, 1}},
        TransformCase{
            "mirrored parent", {0, 0, 0}, {-1, 1, 1}, {30, 0, 0}, {1, 1, 1}, {-30, 0, 0}, {-1, 1, 1}}));

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    loadObjects(R"({"name": "Box", "components": [{"type": "Recorder"}],
                    "children": [{"name": "Lid", "components": [{"type": "Recorder"}]}]},
                   {"name": "Other", "components": [{"type": "Recorder"}]})");
    frames(1);
    GameObject* box = find("Box");
    ASSERT_NE(box, nullptr);
    ObjRef boxRef(box), lidRef(box->findChild("Lid")), otherRef(find("Other"));

    world().destroy(box);
    world().destroy(box);  // twice is harmless
    // Still there for the rest of the frame, but no longer found by name.
    EXPECT_TRUE(boxRef);
    EXPECT_TRUE(lidRef);
    EXPECT_EQ(find("Box"), nullptr);
    EXPECT_FALSE(journalHas("Box:destroy"));

    frames(1);
    EXPECT_FALSE(boxRef);
    EXPECT_FALSE(lidRef);
    EXPECT_EQ(boxRef.get(), nullptr);
    EXPECT_TRUE(otherRef);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Box:destroy"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Lid:destroy"), 1);

    // A handle to a gone object, and a null one, may be destroyed again.
    world().destroy(boxRef.get());
    world().destroy(nullptr);
    frames(1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Box:destroy"), 1);
}

TEST_F(EngineTest, DestroyAfterCountsGameClock) {
    loadObjects(R"({"name": "Spark"})");
    ObjRef spark(find("Spark"));
    world().destroyAfter(spark.get(), 0.5f);
    frames(29);
    EXPECT_TRUE(spark);
    frames(1);
    EXPECT_FALSE(spark);
}

TEST_F(EngineTest, KeptObjectSurvivesASingleLoad) {
    writeScene("Next", R"({"objects": [{"name": "Newcomer", "components": [{"type": "Recorder"}]}]})");
    loadObjects(R"({"name": "Keeper", "components": [{"type": "Recorder"}],
                    "children": [{"name": "Pocket"}]},
                   {"name": "Leaver", "components": [{"type": "Recorder"}]})");
    frames(1);
    ObjRef keeper(find("Keeper")), pocket(find("Pocket")), leaver(find("Leaver"));
    world().dontDestroyOnLoad(keeper.get());

    world().loadScene("Next", LoadMode::Single);
    EXPECT_TRUE(world().isSceneLoaded("Next"));  // asked for counts as loaded
    EXPECT_EQ(world().activeSceneName(), "Test");
    frames(1);

    EXPECT_EQ(world().activeSceneName(), "Next");
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(pocket);
    EXPECT_FALSE(leaver);
    EXPECT_EQ(find("Keeper"), keeper.get());
    EXPECT_NE(find("Newcomer"), nullptr);
    EXPECT_FALSE(journalHas("Keeper:destroy"));
    EXPECT_TRUE(journalHas("Leaver:destroy"));
    EXPECT_FALSE(world().isSceneLoaded("Test"));
}

TEST_F(EngineTest, LifecycleRunsAwakeThenStartThenUpdates) {
    loadObjects(R"({"name": "Sleeper", "active": false, "components": [{"type": "Recorder"}]},
                   {"name": "Wake", "components": [{"type": "Recorder", "target": {"ref": "Sleeper"}}]})");
    // Awake comes with the load, fields and references already in place.
    EXPECT_EQ(journal(), std::vector<std::string>{"Wake:awake"});
    EXPECT_TRUE(comp<Recorder>("Wake")->awakeSawTarget);
    frames(3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Wake:awake", "Wake:start"}));
    EXPECT_EQ(comp<Recorder>("Wake")->updates, 3);

    // An inactive object wakes when it is first switched on, and starts on its next frame.
    GameObject* sleeper = comp<Recorder>("Wake")->target.get();
    ASSERT_NE(sleeper, nullptr);
    sleeper->setActive(true);
    EXPECT_TRUE(journalHas("Sleeper:awake"));
    EXPECT_FALSE(journalHas("Sleeper:start"));
    frames(1);
    EXPECT_TRUE(journalHas("Sleeper:start"));
}

}  // namespace
}  // namespace kel::testing
