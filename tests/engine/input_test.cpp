// Taps through the real pointer path: UI before the world, blockers, hidden
// tap areas, press and release on the same object, and disabled buttons.
#include "engine/EngineFixture.h"

namespace kel::testing {
namespace {

// Each receiver notes "NAME:hit:press|release|tap|click" through its handlers.
const char* kTapScene = R"(
  {"name": "Crate", "position": [0, 200], "components": [
     {"type": "SpriteRenderer", "sprite": "Images/crate", "order": 10},
     {"type": "BoxCollider2D", "size": [200, 200]},
     {"type": "TapTrigger", "onTap": [{"method": "hit", "arg": "tap"}],
      "onPress": [{"method": "hit", "arg": "press"}], "onRelease": [{"method": "hit", "arg": "release"}]},
     {"type": "Recorder"}]},
  {"name": "Lid", "position": [60, 200], "components": [
     {"type": "SpriteRenderer", "sprite": "Images/lid", "order": 20},
     {"type": "BoxCollider2D", "size": [60, 60]},
     {"type": "TapTrigger", "onTap": [{"method": "hit", "arg": "tap"}]}, {"type": "Recorder"}]},
  {"name": "Ghost", "position": [-250, 200], "components": [
     {"type": "SpriteRenderer", "sprite": "Images/ghost", "enabled": false},
     {"type": "BoxCollider2D", "size": [100, 100]},
     {"type": "TapTrigger", "onTap": [{"method": "hit", "arg": "tap"}]}, {"type": "Recorder"}]},
  {"name": "Floor", "children": [
     {"name": "UnderButton", "position": [0, -100]},
     {"name": "UnderBlocker", "position": [250, -100]},
     {"name": "UnderGrey", "position": [-250, -100]},
     {"name": "UnderGlass", "position": [250, -300]}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "OkButton", "position": [0, -100], "components": [
        {"type": "Image", "size": [160, 80]},
        {"type": "Button", "onClick": [{"method": "hit", "arg": "click"}]}, {"type": "Recorder"}]},
     {"name": "Blocker", "position": [250, -100], "components": [{"type": "Image", "size": [200, 200]}]},
     {"name": "GreyButton", "position": [-250, -100], "components": [
        {"type": "Image", "size": [160, 80]},
        {"type": "Button", "interactable": false, "onClick": [{"method": "hit", "arg": "click"}]}, {"type": "Recorder"}]},
     {"name": "Glass", "position": [250, -300], "components": [
        {"type": "Image", "size": [200, 200], "color": [1, 1, 1, 0.3], "raycastTarget": false}]}]}
)";

// World tap areas that would take a tap if the UI above let it through.
const char* kFloorArea = R"([
  {"type": "SpriteRenderer", "sprite": "Images/floor", "order": 40},
  {"type": "BoxCollider2D", "size": [220, 220]},
  {"type": "TapTrigger", "onTap": [{"method": "hit", "arg": "tap"}]}, {"type": "Recorder"}])";

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string scene = kTapScene;
        // Each of these objects gets its components spliced in right after its name, ahead of its
        // position. The key has to match the text of kTapScene exactly, down to the space after
        // the comma.
        for (const char* n : {"UnderButton", "UnderBlocker", "UnderGrey", "UnderGlass"}) {
            std::string key = std::string("{\"name\": \"") + n + "\", ";
            auto at = scene.find(key);
            // Without this check npos + key.size() would wrap round to a small offset, and the
            // components would land inside the first object of the scene.
            ASSERT_NE(at, std::string::npos);
            scene.insert(at + key.size(), std::string("\"components\": ") + kFloorArea + ", ");
        }
        loadObjects(scene);
        // The first frame lets the objects wake and start, and the clear drops their notes of it,
        // so a test begins with an empty journal.
        frames(1);
        journal().clear();
    }
    // Keeps only what the handlers noted; the journal also takes awake and start lines, such as
    // "Fresh:awake".
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        for (auto& e : journal())
            if (e.find(":hit:") != std::string::npos) out.push_back(e);
        return out;
    }
};

// The press picks the object, and the release and the tap are judged against it. A slide still
// sends the release to Crate, but the tap needs the pointer to come up over Crate again, and Ghost
// gets nothing though the pointer ends on it.
TEST_F(InputTest, PressAndReleaseReachWhatLiesUnderThem) {
    struct Case {
        const char* what;
        Vec3 press, release;
        std::vector<std::string> hits;
    };
    // The boxes are centred on their objects. Lid spans x 30 to 90 inside Crate's -100 to 100, so
    // a tap at 60 lies in both and order 20 beats 10. The floor under OkButton spans y -210 to 10
    // and the button only -140 to -60, so -190 misses the button and still hits the floor.
    const Case cases[] = {
        {"tap on a world object",
         {0, 200, 0},
         {10, 190, 0},
         {"Crate:hit:press", "Crate:hit:release", "Crate:hit:tap"}},
        {"slide off onto nothing", {0, 200, 0}, {0, 450, 0}, {"Crate:hit:press", "Crate:hit:release"}},
        {"slide onto another object", {0, 200, 0}, {-250, 200, 0}, {"Crate:hit:press", "Crate:hit:release"}},
        {"the tap area drawn on top wins", {60, 200, 0}, {60, 200, 0}, {"Lid:hit:tap"}},
        {"hidden sprite's tap area still takes taps", {-250, 200, 0}, {-250, 200, 0}, {"Ghost:hit:tap"}},
        {"UI button before the world below it", {0, -100, 0}, {0, -100, 0}, {"OkButton:hit:click"}},
        {"a blocker image swallows the tap", {250, -100, 0}, {250, -100, 0}, {}},
        {"a disabled button does not click, nor lets through", {-250, -100, 0}, {-250, -100, 0}, {}},
        {"an image that is no raycast target lets through",
         {250, -300, 0},
         {250, -300, 0},
         {"UnderGlass:hit:tap"}},
        {"the world beside a button is the world", {0, -190, 0}, {0, -190, 0}, {"UnderButton:hit:tap"}},
        {"nothing there", {0, 450, 0}, {0, 450, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal().clear();
        pressAt(c.press);
        releaseAt(c.release);
        EXPECT_EQ(hits(), c.hits);
    }
}

TEST_F(InputTest, ButtonShowsItsPressAndClicksOnlyOnRelease) {
    auto* ok = comp<Button>("OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->tint(), ok->normalColor);
    pressAt({0, -100, 0});
    EXPECT_TRUE(eng().input().getMouseButton());
    EXPECT_EQ(ok->tint(), ok->pressedColor);
    EXPECT_TRUE(hits().empty());
    releaseAt({0, -100, 0});
    EXPECT_EQ(ok->tint(), ok->normalColor);
    EXPECT_EQ(hits(), std::vector<std::string>{"OkButton:hit:click"});

    // Greyed while held: the release does not click.
    journal().clear();
    pressAt({0, -100, 0});
    // Only the field is set and no frame is run before the next check, so tint() has to answer
    // from the current value, and disabled wins over pressed.
    ok->interactable = false;
    EXPECT_EQ(ok->tint(), ok->disabledColor);
    // interactable counts at the moment of release too: having been pressed while enabled does not
    // earn the click.
    releaseAt({0, -100, 0});
    EXPECT_TRUE(hits().empty());
}

// No frame is run between loading and pressing, so the press itself drives the first one. The
// journal's order shows that awake and start come before the press reaches the object, so a
// handler can rely on what Start prepared.
TEST_F(EngineTest, AnObjectStartsBeforeItsFirstTap) {
    loadObjects(R"({"name": "Fresh", "components": [{"type": "BoxCollider2D"},
                    {"type": "TapTrigger", "onPress": [{"method": "hit", "arg": "press"}]}, {"type": "Recorder"}]})");
    pressAt({0, 0, 0});  // on the object's very first frame
    EXPECT_EQ(journal(), (std::vector<std::string>{"Fresh:awake", "Fresh:start", "Fresh:hit:press"}));
}

}  // namespace
}  // namespace kel::testing
