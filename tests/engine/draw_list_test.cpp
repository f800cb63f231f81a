// The frame as data: what the draw list holds and in which order, when the
// signature says the screen changed, how new pictures are spread over frames,
// and material drawers taking a sprite's place. Drawn on the null renderer.
#include "engine/EngineFixture.h"
#include "engine/null/NullRenderer.h"

namespace kel::testing {
namespace {

// The stroke-width sits in the same tag, so a reader that merely looks for the letters "width"
// could pick up 9; the declared size must come out as 100 x 50.
const char* kSvg100x50 = R"(<svg width="100" height="50" viewBox="0 0 100 50" stroke-width="9"></svg>)";

class DrawListTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(root_ / "Images");
        for (const char* name : {"wall", "crate", "lid", "button", "glow"})
            writeFile(std::string("Images/") + name + ".svg", kSvg100x50);
        // The engine from the base SetUp has to go first: assigning the new one straight over it
        // would construct the second while the first still lives, and destroy the first only
        // afterwards.
        eng_.reset();
        eng_ = std::make_unique<Engine>(&screen_, nullptr, nullptr);
    }
    std::vector<std::string> kinds(const DrawList& list) {
        std::vector<std::string> out;
        for (const DrawCall& d : list.calls)
            out.push_back(d.kind == DrawCall::Picture ? "picture " + d.path
                          : d.kind == DrawCall::Fill  ? std::string("fill")
                          : d.kind == DrawCall::Ring  ? std::string("ring")
                                                      : "words " + d.text.text);
        return out;
    }
    NullRenderer screen_;
};

// Scene order differs from drawing order: Lid (20) stands before Wall (0) and canvas 2 before
// canvas 1, so a list that merely followed the scene would fail. Lid and Crate share order 20, Off
// is inactive and Gone has a group alpha of 0.
const char* kView = R"(
  {"name": "Lid", "position": [10, 0], "components": [{"type": "SpriteRenderer", "sprite": "Images/lid", "order": 20}]},
  {"name": "Wall", "components": [{"type": "SpriteRenderer", "sprite": "Images/wall", "order": 0}]},
  {"name": "Crate", "position": [-100, 200], "scale": [-2, 1], "components": [
     {"type": "SpriteRenderer", "sprite": "Images/crate", "order": 20, "size": [40, 40], "color": [1, 1, 1, 0.5]}]},
  {"name": "Off", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "Images/glow"}]},
  {"name": "UI2", "components": [{"type": "Canvas", "order": 2}], "children": [
     {"name": "Label", "components": [{"type": "Text", "text": "top", "size": [200, 40], "fontSize": 20}]}]},
  {"name": "UI1", "components": [{"type": "Canvas", "order": 1}, {"type": "CanvasGroup", "alpha": 0.5}], "children": [
     {"name": "Panel", "components": [{"type": "Image", "size": [300, 100], "color": [0, 0, 0, 0.8]}]},
     {"name": "Press", "components": [{"type": "Image", "sprite": "Images/button", "size": [80, 40]}]},
     {"name": "Gone", "components": [{"type": "CanvasGroup", "alpha": 0}, {"type": "Image", "size": [5, 5]}]}]}
)";

TEST_F(DrawListTest, WorldByOrderThenCanvasesByOrderThenTheFade) {
    loadObjects(kView);
    frames(1);
    // With true the list holds all its pictures at once, so nothing is deferred; without it new
    // pictures come in one a frame.
    DrawList list = eng().buildDrawList(true);
    EXPECT_EQ(list.width, 720);
    EXPECT_EQ(list.height, 1152);
    EXPECT_FALSE(list.deferred);
    // Equal orders keep scene order; inactive objects and invisible groups are left out.
    EXPECT_EQ(kinds(list),
              (std::vector<std::string>{"picture Images/wall", "picture Images/lid", "picture Images/crate",
                                        "fill", "picture Images/button", "words top"}));
    const DrawCall& wall = list.calls[0];
    // No size of its own: the picture's declared 100 x 50, centred on the screen's middle.
    EXPECT_FLOAT_EQ(wall.rect.x, 360 - 50);
    EXPECT_FLOAT_EQ(wall.rect.y, 576 - 25);
    EXPECT_FLOAT_EQ(wall.rect.w, 100);
    EXPECT_FLOAT_EQ(wall.rect.h, 50);
    const DrawCall& crate = list.calls[2];
    // The x scale of -2 is split: its sign becomes the flip and its size the width, 40 x 2 = 80,
    // so the rect keeps a positive width.
    EXPECT_TRUE(crate.flipX);
    EXPECT_FALSE(crate.flipY);
    EXPECT_FLOAT_EQ(crate.rect.w, 80);
    // World y runs up and screen y down: the centre lies at 576 - 200 = 376, and the top edge half
    // the height of 40 above it, at 356.
    EXPECT_FLOAT_EQ(crate.rect.y, 576 - 200 - 20);
    EXPECT_FLOAT_EQ(crate.color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.calls[3].color.a, 0.8f * 0.5f);  // group alpha multiplies
    EXPECT_FLOAT_EQ(list.calls[4].color.a, 0.5f);

    // At speed 2 the cover takes 30 frames, so after 3 it is partly there and the scene has not
    // changed yet. Its fill must be the last call, or a canvas would show above the fade.
    eng().fader().fadeToScene("Test", Color{0, 0, 0, 1}, 2);
    frames(3);
    list = eng().buildDrawList(true);
    ASSERT_FALSE(list.calls.empty());
    EXPECT_EQ(list.calls.back().kind, DrawCall::Fill);
    EXPECT_FLOAT_EQ(list.calls.back().rect.w, 720);
    EXPECT_GT(list.calls.back().color.a, 0);
}

TEST_F(DrawListTest, AScreenIsDrawnAgainOnlyWhenSomethingOnItChanged) {
    loadObjects(kView);
    frames(1);
    // All pictures are brought in here; with some still waiting, the renders below would draw
    // again without any change.
    EXPECT_TRUE(eng().render(true));
    const int presents = screen_.framesPresented();
    EXPECT_EQ(screen_.lastFrame().size(), 7u);  // the clear and six calls
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes pile up and none is undone. A colour or a group alpha moves nothing, so
    // comparing positions alone would miss it.
    const Change changes[] = {
        {"a move",
         [&] {
             find("Lid")->setLocalPosition({11, 0, 0});
         }},
        {"a colour", [&] { comp<SpriteRenderer>("Wall")->color.g = 0.5f; }},
        {"a text", [&] { comp<Text>("Label")->text = "other"; }},
        {"a flip",
         [&] {
             // Lid keeps its centre and its size here, so the flip alone has to tell this frame
             // from the one before.
             find("Lid")->setLocalScale({1, -1, 1});
         }},
        {"group alpha", [&] { comp<CanvasGroup>("UI1")->alpha = 0.4f; }},
        {"hiding", [&] { find("Crate")->setActive(false); }},
        {"the output size", [&] { screen_.setSize(450, 720); }},
    };
    int drawn = 0;
    for (const Change& c : changes) {
        // An idle render before each change shows that the last one was settled by a single draw,
        // so the true that follows comes from this change.
        EXPECT_FALSE(eng().render()) << "nothing changed before " << c.what;
        c.make();
        EXPECT_TRUE(eng().render()) << c.what;
        ++drawn;
    }
    EXPECT_EQ(screen_.framesPresented(), presents + drawn);
}

TEST_F(DrawListTest, AFrameLoadsOneNewPictureAndTheRestFollow) {
    loadObjects(kView);
    frames(1);
    EXPECT_TRUE(eng().render());
    EXPECT_EQ(screen_.picturesRead(), 1);
    // The wall, the panel and the label; the other pictures wait.
    EXPECT_EQ(screen_.lastFrame().size(), 4u);
    // Drawn again until every picture is in, though nothing moved.
    int frames = 1;
    while (eng().render()) ++frames;
    // The first render reads the wall and three more read lid, crate and button, in drawing order;
    // the fifth finds nothing new, returns false and is not counted.
    EXPECT_EQ(frames, 4);  // one a frame: wall, lid, crate, button
    EXPECT_EQ(screen_.picturesRead(), 4);
    EXPECT_FALSE(eng().buildDrawList().deferred);
}

TEST_F(DrawListTest, ARegisteredMaterialDrawsInPlaceOfThePicture) {
    registerMaterialDrawer("TestHalo", [](const SpriteDraw& sd, std::vector<DrawCall>& out) {
        DrawCall d;
        d.kind = DrawCall::Ring;
        d.rect = {sd.centre.x, sd.centre.y, 0, 0};
        d.radius = 10 * sd.pixelsPerUnit;
        // A drawer has to apply sd.alpha itself: that is how UiHalo gets the 0.25 of its canvas
        // group.
        d.color = sd.sprite->color.withAlpha(sd.alpha);
        out.push_back(d);
    });
    loadObjects(R"(
      {"name": "Halo", "position": [100, 0], "components": [
         {"type": "SpriteRenderer", "sprite": "Images/glow"}, {"type": "Material", "shader": "TestHalo"}]},
      {"name": "Plain", "components": [
         {"type": "SpriteRenderer", "sprite": "Images/glow"}, {"type": "Material", "shader": "Unknown"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "CanvasGroup", "alpha": 0.25}], "children": [
         {"name": "UiHalo", "components": [
            {"type": "SpriteRenderer", "sprite": "Images/glow"}, {"type": "Material", "shader": "TestHalo"}]}]})");
    frames(1);
    DrawList list = eng().buildDrawList(true);
    ASSERT_EQ(kinds(list), (std::vector<std::string>{"ring", "picture Images/glow", "ring"}));
    EXPECT_FLOAT_EQ(list.calls[0].rect.x, 460);
    EXPECT_FLOAT_EQ(list.calls[0].radius, 10);
    EXPECT_FLOAT_EQ(list.calls[2].color.a, 0.25f);
}

TEST(DeclaredPictureSize, ReadsSvgAndPngHeaders) {
    // The length of 24 is needed because the bytes contain zeros: without it the string would end
    // after the eight-byte signature. Cut to 20 below, it still has the width but lacks the
    // height.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\xc2\0\0\x02\xd0", 24);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        float w, h;
    };
    // Both sides must be known for a yes. In the stroke-width row only the height is, and a reader
    // matching part of a name would wrongly answer 3 x 5.
    const Case cases[] = {
        {"attributes", kSvg100x50, true, 100, 50},
        {"px units and single quotes", "<?xml?><svg height='20px' width='30px'>", true, 30, 20},
        {"viewBox alone", R"(<svg viewBox="0 0 64,32" stroke-width="3">)", true, 64, 32},
        {"percent falls back to the viewBox", R"(<svg width="100%" height="100%" viewBox="0 0 8 4">)", true,
         8, 4},
        {"stroke-width is not width", R"(<svg stroke-width="3" height="5">)", false, 0, 0},
        {"png header", png, true, 450, 720},
        {"truncated png", png.substr(0, 20), false, 0, 0},
        {"not a picture", "hello", false, 0, 0},
    };
    for (const Case& c : cases) {
        float w = 0, h = 0;
        EXPECT_EQ(assets::declaredPictureSize(c.bytes, w, h), c.ok) << c.what;
        if (c.ok) {
            EXPECT_FLOAT_EQ(w, c.w) << c.what;
            EXPECT_FLOAT_EQ(h, c.h) << c.what;
        }
    }
}

TEST_F(DrawListTest, AMissingPictureIsLoggedOnceAndDrawsNothing) {
    loadObjects(R"({"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "Images/none"}]})");
    frames(1);
    // Asking for all pictures at once matters: otherwise an empty list could also mean that the
    // picture is still waiting its turn.
    EXPECT_TRUE(eng().buildDrawList(true).calls.empty());
    EXPECT_TRUE(eng().buildDrawList(true).calls.empty());
    int lines = 0;
    for (auto& l : log::lines()) lines += l.find("picture missing: Images/none") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace kel::testing
