// Areas and the moves between them on the real game scene: where the
// move-down arrow leads, what each kind of transition locks, saves and
// sounds, and that the arrow does nothing while the scene is busy.
#include <algorithm>

#include "scene/SceneTestSupport.h"

namespace kel::testing {
namespace {

using E = EventContainer;

// Fixture for the area tests. It keeps the base's starting area, AREA_TANA, whose background is
// map_13_01, so the cases below that set no area of their own start from that picture.
class AreasTest : public SceneTest {
public:
    // Makes `item` the whole inventory so that it must sit in slot 0, then refreshes the
    // controller before pressing that slot. The assertion ends only this helper on failure; the
    // calling test runs on.
    void select(int item) {
        gm->items = {item};
        ic->refreshItemController();
        ic->pushItemBtn(0);
        ASSERT_EQ(item, ic->nowSelectingItem());
    }
};

TEST_F(AreasTest, MoveDownLeadsFromEveryAreaWhereTheListsSay) {
    struct Row {
        int from, to;
    };
    // Every listed view, and values the lists do not know, which lead to the first room.
    std::vector<Row> rows;
    for (const AreaEntry& a : content().areas()) rows.push_back({a.no, a.moveDown});
    rows.push_back({content().areas().back().no + 1, AREA_A_TUTRIALROOM});
    rows.push_back({-1, AREA_A_TUTRIALROOM});
    for (const Row& row : rows) {
        SCOPED_TRACE("from area " + std::to_string(row.from));
        gm->nowAreaNo = static_cast<AREA_NO>(row.from);
        gsm->pushMoveDown();
        ASSERT_EQ(1u, gsm->_eventList.size());
        EXPECT_EQ(E::EVENT_AREATRAN_FADE, gsm->_eventList[0].evID) << "every way down is a fade";
        playToIdle();
        EXPECT_EQ(row.to, gm->nowAreaNo);
        EXPECT_EQ(content().area(row.to)->background, background());
        EXPECT_EQ(row.to, savedArea());
    }
}

TEST(AreaLists, EveryArrowLeadsDownToAPairOfMainViews) {
    // The main views of a place are two views whose arrows lead to each
    // other (the two walls of a cell, the two sides of the garden). From
    // every other view the arrow leads there within three steps, and never
    // through the ending, whose arrow leads back to the first room.
    auto down = [](int area) { return content().area(area)->moveDown; };
    auto isMain = [&](int area) { return down(area) != area && down(down(area)) == area; };
    for (const AreaEntry& a : content().areas()) {
        SCOPED_TRACE(a.name);
        int at = a.no, steps = 0;
        while (!isMain(at) && steps < 3) {
            at = down(at);
            ++steps;
            EXPECT_FALSE(content().area(at)->ending) << "the arrow leads through the ending";
        }
        EXPECT_TRUE(isMain(at)) << "no pair of main views within three steps";
    }
    EXPECT_EQ(down(content().endingArea()), AREA_A_TUTRIALROOM);
}

TEST_F(AreasTest, AFadeSavesTheNewAreaBeforeTheSwapIsVisible) {
    gm->tyutorialFlg = 1;  // a game in progress: the first cell plays no opening
    gm->nowAreaNo = AREA_A_DOORSIDE;
    // Assigning nowAreaNo does not redraw anything by itself; the view must be refreshed or the
    // "old picture" checks below would compare against the starting area.
    gsm->refreshBackGround();
    ASSERT_EQ("Images/map_02_01", background());
    eng->audio().mark();

    tap(gsm->moveDownButtonObj);  // the release plays the step at once
    gsm->showTextMessage("移動中");
    EXPECT_EQ(AREA_A_WINDOWSIDE, savedArea()) << "a quit now resumes in the new area";
    EXPECT_EQ("Images/map_02_01", background()) << "the old view is still being covered";
    GameObject* panel = gsm->windowFadePanelObj.get();
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_LT(panel->getComponent<Image>()->color.a, 0.5f);
    auto played = eng->audio().playedSinceMark();
    EXPECT_NE(played.end(), std::find(played.begin(), played.end(), "move"));

    eng->step();
    EXPECT_TRUE(gsm->messageShown()) << "a transition does not hold the queue";
    float asked = ad->lastInterTime;
    // The frame of the release is the fade's first, the single step above its second, so ten more
    // make 12 frames, or 0.2 s at 60 to the second. The next twelve end on frame 24, the same
    // count the Fade case of TransitionTest expects.
    frames(10);  // 0.2 s into the fade: covered, swapped
    EXPECT_NEAR(1.0f, panel->getComponent<Image>()->color.a, 1e-3f);
    EXPECT_EQ("Images/map_01_01", background());
    frames(12);  // 0.4 s: uncovered, hidden, released
    EXPECT_FALSE(panel->activeSelf());
    // The lock is a counter: fade and message each hold it, and the fade has given back its own
    // share.
    EXPECT_EQ(1, gsm->_gameLock) << "only the message still holds the scene";

    // A second fade well within 240 s asks again, but none is shown: the
    // pacing clock stays where the first one left it.
    playToIdle();
    // Areas 1 and 2 lead down to each other, so this second move returns to the door side where
    // the test began.
    tap(gsm->moveDownButtonObj);
    playToIdle();
    EXPECT_EQ(AREA_A_DOORSIDE, gm->nowAreaNo);
    EXPECT_EQ(asked, ad->lastInterTime);
}

TEST_F(AreasTest, EachAreaShowsItsPictureAndCreatesItsObjectsInOrder) {
    gm->tyutorialFlg = 1;  // the first cell without its opening script
    struct Row {
        int area;
        std::string picture;
        std::vector<std::string> templates;
    };
    // Every listed view with its listed picture and object set, the ending
    // last (it resets the progress); the shipped pictures keep the numbered
    // names ("Images/map_0N_01"). A value outside the lists: the numbered
    // name, no objects.
    auto numbered = [](int area) {
        return (area < 10 ? "Images/map_0" : "Images/map_") + std::to_string(area) + "_01";
    };
    std::vector<Row> rows;
    for (const AreaEntry& a : content().areas())
        if (!a.ending) rows.push_back({a.no, numbered(a.no), a.templates});
    const int outside = content().areas().back().no + 1;
    rows.push_back({outside, numbered(outside), {}});
    const AreaEntry& ending = *content().area(content().endingArea());
    rows.push_back({ending.no, numbered(ending.no), ending.templates});
    for (const Row& row : rows) {
        SCOPED_TRACE("area " + std::to_string(row.area));
        gsm->transitionArea(row.area);
        std::vector<std::string> made;
        for (const ObjRef& r : gsm->_objectList)
            if (r) made.push_back(r->templateName());
        EXPECT_EQ(row.templates, made);
        EXPECT_EQ(row.picture, background());
        playToIdle();
    }
}

// Each transition's lock time, sound, save and selection, and that each one
// puts back the area's own background after a changed look.
struct TransitionCase {
    const char* name;
    // Its evInt doubles as the expected area and picture.
    EventContainer step;
    int freedOnFrame;  // counting the frame that played the step as the first
    // Covers the "move" sound and the save together. The current area changes in either case; when
    // false, the store must still hold the starting area.
    bool movesAndSaves;
    bool dropsSelection;
    bool asksInterstitial;
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

// AreasTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TransitionTest : public AreasTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, LocksForItsTimeAndLandsInTheNewArea) {
    const TransitionCase& c = GetParam();
    // Without this the store would be empty and savedArea() would give -1, failing the zoom case,
    // which expects AREA_TANA to remain.
    gm->SaveGameData();  // the store holds the starting area
    select(ITEM_HOUKI);
    gsm->changeBg("map_09_02");
    // Any nonzero value will do: it makes the reset to 0 visible.
    gsm->_eventCounter = 7;
    ad->lastInterTime = -1000;  // an interstitial is due
    eng->audio().mark();

    gsm->_eventList.push_back(c.step);
    int freed = 0;
    // Any locked frame clears `freed`, so it ends as the first frame of the last unlocked stretch:
    // locked through 23 and free from 24 gives 24. A lock still held on frame 200 leaves 0. The
    // longest case needs 108.
    for (int f = 1; f <= 200; ++f) {
        eng->step();
        if (gsm->_gameLock > 0)
            freed = 0;
        else if (!freed)
            freed = f;
    }
    EXPECT_EQ(c.freedOnFrame, freed) << "60 frames to the second";
    EXPECT_EQ(0, gsm->_eventCounter);
    EXPECT_EQ(c.step.evInt, gm->nowAreaNo);
    EXPECT_EQ(areaPicture(c.step.evInt), background());
    EXPECT_FALSE(gsm->fakeBgImageObj->activeSelf());
    EXPECT_FALSE(gsm->windowFadePanelObj->activeSelf());
    EXPECT_EQ(c.movesAndSaves ? c.step.evInt : AREA_TANA, savedArea());
    auto played = eng->audio().playedSinceMark();
    EXPECT_EQ(c.movesAndSaves, std::find(played.begin(), played.end(), "move") != played.end());
    EXPECT_EQ(c.dropsSelection ? ITEM_NON : ITEM_HOUKI, ic->nowSelectingItem());
    EXPECT_EQ(c.asksInterstitial, ad->lastInterTime >= 0) << "only the plain fade asks for an interstitial";
    EXPECT_TRUE(leaveButtonsPressable());
}

EventContainer zoomTo(int area, Vec2 from) {
    EventContainer e = E::withInt(E::EVENT_AREATRAN_ZOOM, area);
    e.evPoint = from;
    return e;
}

// At 60 frames to the second the locks last 0.1 s for the cut, 0.4 s for the fade, 1.8 s for the
// deep fade and 0.2 s for the zoom.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionTest,
    ::testing::Values(
        TransitionCase{"Cut", E::withInt(E::EVENT_AREATRAN, AREA_A_TUTRIALROOM), 6, true, false, false},
        TransitionCase{"Fade", E::withInt(E::EVENT_AREATRAN_FADE, AREA_A_TUTRIALROOM), 24, true, true, true},
        TransitionCase{"DeepFade", E::withInt(E::EVENT_AREATRAN_FADE_DEEP, AREA_A_TUTRIALROOM), 108, true,
                       true, false},
        TransitionCase{"Zoom", zoomTo(AREA_A_TUTRIALROOM, {120, -80}), 12, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreasTest, TheZoomGrowsTheNewViewFromItsPoint) {
    gsm->_eventList.push_back(zoomTo(AREA_A_TUTRIALROOM, {120, -80}));
    eng->step();
    GameObject* fake = gsm->fakeBgImageObj.get();
    ASSERT_TRUE(fake->activeSelf());
    EXPECT_EQ("Images/map_00_01", fake->getComponent<SpriteRenderer>()->sprite);
    EXPECT_EQ("Images/map_13_01", background()) << "the old view stays behind until the end";
    // Six of the zoom's 12 frames have now played, so position and scale must both lie strictly
    // between their ends.
    frames(5);
    Vec3 mid = fake->localPosition();
    EXPECT_GT(mid.x, 0.0f);
    EXPECT_LT(mid.x, 120.0f);
    EXPECT_GT(fake->localScale().x, 0.2f);
    EXPECT_LT(fake->localScale().x, 1.0f);
    frames(10);
    EXPECT_FALSE(fake->activeSelf());
    // The overlay must be back in line with the real background, not left at the zoom's starting
    // point.
    EXPECT_EQ(gsm->backGounrdImageObj->localPosition(), fake->localPosition());
    EXPECT_EQ("Images/map_00_01", background());
}

TEST_F(AreasTest, MoveDownDoesNothingDuringAFadeOrAMessage) {
    gm->nowAreaNo = AREA_TOIRE_TANK;
    tap(gsm->moveDownButtonObj);
    // The area number changes as soon as the fade starts, long before the picture does.
    ASSERT_EQ(AREA_TOIRE, gm->nowAreaNo);
    frames(4);
    tap(gsm->moveDownButtonObj);  // mid-fade: the transition's lock refuses it
    // Calling the handler directly bypasses the button, so the refusal must also hold in the
    // handler itself. This is about frame 7 of the fade's 24.
    gsm->pushMoveDown();
    EXPECT_TRUE(gsm->_eventList.empty());
    playToIdle();
    EXPECT_EQ(AREA_TOIRE, gm->nowAreaNo);

    gsm->showTextMessage("待て");
    eng->step();
    ASSERT_TRUE(gsm->messageShown());
    tap(gsm->moveDownButtonObj);
    gsm->pushMoveDown();
    EXPECT_TRUE(gsm->_eventList.empty());
    playToIdle();
    EXPECT_EQ(AREA_TOIRE, gm->nowAreaNo);

    tap(gsm->moveDownButtonObj);  // free again
    playToIdle();
    EXPECT_EQ(AREA_A_WINDOWSIDE, gm->nowAreaNo);
}

}  // namespace
}  // namespace kel::testing
