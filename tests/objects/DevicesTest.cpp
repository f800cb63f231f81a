// The three puzzle devices of the neighbour cell, played through taps on
// their pieces, and the four-pole drawer's promise: whatever was put on the
// poles comes back, in the order it was carried, and reaches the store.
#include <algorithm>
#include <functional>

#include "engine/Loader.h"
#include "objects/ObjectsTestSupport.h"
#include "objects/gimic16.h"
#include "objects/gimic4.h"
#include "objects/gimicbar.h"

namespace kel::testing {
namespace {

using O = EscapeObjManager;

const std::vector<int> kFive = {ITEM_HOUKI, ITEM_TSUMAYOUJI, ITEM_ZOUKIN, ITEM_ENPITSU, ITEM_HIMO};

bool played(Engine& eng, const std::string& name) {
    for (auto& p : eng.audio().playedSinceMark())
        if (p == "Sounds/" + name || p == name) return true;
    return false;
}

// ------------------------------------------------------------ the drawer

class DrawerTest : public EscapeObjectsTest {
protected:
    // Into the four-pole view carrying the five, then the toothpick and the
    // pencil onto the first two poles, as a player would.
    void enterAndPlaceTwo() {
        enter({AREA_GIMIC_4POLL, {}, kFive});
        select(1);
        tap(named("pole1"));
        select(2);  // the pencil has moved up one slot
        tap(named("pole2"));
        ASSERT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_ZOUKIN, ITEM_HIMO}));
    }
    std::vector<std::string> barIcons() {
        std::vector<std::string> out;
        for (auto& slot : inv()->itemBtnList) {
            auto* sr = slot->findChild("itemButtonSprite")->getComponent<SpriteRenderer>();
            if (sr->enabled) out.push_back(sr->sprite);
        }
        return out;
    }
};

TEST_F(DrawerTest, LeavingUnsolvedGivesBackEveryItemInTheOrderCarried) {
    struct Way {
        const char* name;
        std::function<void(DrawerTest&)> leave;
    };
    const std::vector<Way> ways = {
        {"move-down (fade)", [](DrawerTest& t) { t.tap(t.gsm()->moveDownButtonObj.get()); }},
        {"cut",
         [](DrawerTest& t) {
             t.gsm()->_eventList.push_back(
                 EventContainer::withInt(EventContainer::EVENT_AREATRAN, AREA_B_WINDOWSIDE));
         }},
        {"deep fade",
         [](DrawerTest& t) {
             t.gsm()->_eventList.push_back(
                 EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE_DEEP, AREA_B_WINDOWSIDE));
         }},
        {"back to the title", [](DrawerTest& t) { t.tap(t.gsm()->backButtonObj.get()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TearDown();
        SetUp();
        enterAndPlaceTwo();
        way.leave(*this);
        seconds(3);
        EXPECT_EQ(gm()->items, kFive);
        EXPECT_EQ(storedItems(), kFive);
        if (inv()) {
            EXPECT_EQ(barIcons(),
                      (std::vector<std::string>{"Images/m_item_02", "Images/m_item_04", "Images/m_item_03",
                                                "Images/m_item_06", "Images/m_item_23"}));
        }
    }
    // Quitting the application runs the restore as well.
    TearDown();
    SetUp();
    enterAndPlaceTwo();
    eng->world().clear(true);
    EXPECT_EQ(storedItems(), kFive);
}

TEST_F(DrawerTest, TheStoreHoldsTheFiveWhileTheyAreOnThePoles) {
    enterAndPlaceTwo();
    // A kill now (nothing of the game runs) leaves what the store holds.
    EXPECT_EQ(storedItems(), kFive);
    // Something that saves meanwhile writes the shorter list in memory; the
    // drawer puts the five back into the store on the same or the next frame.
    gm()->SetEvSwitch(EVSW_CHECK_KAGITUME, ON);
    frames(1);
    EXPECT_EQ(storedItems(), kFive);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_ZOUKIN, ITEM_HIMO}));
    // Leaving starts with a save of the shorter list too; the store never keeps it.
    tap(gsm()->moveDownButtonObj.get());
    EXPECT_EQ(storedItems(), kFive);
    EXPECT_EQ(store->loadInt("NOW_AREANO").value_or(-1), AREA_B_WINDOWSIDE);
    eng->world().clear(false);
    EXPECT_EQ(storedItems(), kFive);
}

TEST_F(DrawerTest, OnceSolvedTheItemsStayOnThePoles) {
    enter({AREA_GIMIC_4POLL,
           {{EVSW_ITEM_DRIVER, GET}, {EVSW_ITEM_ZOUKIN_WET, SET}},
           {ITEM_HOUKI, ITEM_DRIVER}});
    for (const char* pole : {"pole1", "pole2", "pole3", "pole4"}) EXPECT_TRUE(drawn(named(pole))) << pole;
    gm()->items = {ITEM_DRIVER};  // whatever happens to the list here is not undone
    tap(gsm()->moveDownButtonObj.get());
    seconds(1);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_DRIVER}));
}

// ------------------------------------------------------------ the four poles

TEST_F(EscapeObjectsTest, ThePolesTakeOnlyPoleItemsAndCountTheRightOnes) {
    enter({AREA_GIMIC_4POLL, {}, {ITEM_HOUKI, ITEM_ENPITSU, ITEM_DESK_FOOT}});
    GameObject* pole1 = named("pole1");  // wants the pencil
    GameObject* pole2 = named("pole2");  // wants the desk leg
    ASSERT_NE(pole1, nullptr);
    ASSERT_NE(pole2, nullptr);
    EXPECT_FALSE(drawn(pole1));

    tap(pole1);  // nothing selected
    select(0);   // the broom is no pole item
    tap(pole1);
    EXPECT_FALSE(drawn(pole1));
    EXPECT_EQ(gm()->items.size(), 3u);
    EXPECT_EQ(gsm()->_eventCounter, 0);
    inv()->unSelecting();

    select(1);  // the pencil, on the desk leg's pole: taken, not counted
    eng->audio().mark();
    tap(pole2);
    EXPECT_TRUE(played(*eng, "switch"));
    EXPECT_TRUE(drawn(pole2));
    EXPECT_EQ(spriteOf(pole2), "Images/map_16_06");
    EXPECT_EQ(gsm()->_eventCounter, 0);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_DESK_FOOT}));

    // A drop on an occupied pole is ignored; on an empty one it places.
    select(1);
    pole2->getComponent<gimic4>()->pushGimic4(true);
    EXPECT_EQ(pole2->getComponent<gimic4>()->nowNo, ITEM_ENPITSU);
    pole1->getComponent<gimic4>()->pushGimic4(true);
    EXPECT_EQ(pole1->getComponent<gimic4>()->nowNo, ITEM_DESK_FOOT);
    EXPECT_EQ(gsm()->_eventCounter, 0);

    // Taken back: to the end of the list, not to the old slot.
    tap(pole2);
    EXPECT_FALSE(drawn(pole2));
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_ENPITSU}));
    select(1);
    tap(pole1);  // occupied: a tap takes the leg back, whatever is selected
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_ENPITSU, ITEM_DESK_FOOT}));
    EXPECT_EQ(gsm()->_eventCounter, 0);
    inv()->unSelecting();

    select(1);
    tap(pole1);  // the pencil on its own pole
    EXPECT_EQ(gsm()->_eventCounter, 1);
    tap(pole1);
    EXPECT_EQ(gsm()->_eventCounter, 0);
}

// Places each pole's own item; the last placement is the one that may open.
void placeAllFour(EscapeObjectsTest& t, const std::vector<std::pair<const char*, int>>& poles) {
    for (auto& [pole, item] : poles) {
        auto& items = t.gm()->items;
        int slot = int(std::find(items.begin(), items.end(), item) - items.begin());
        t.select(slot);
        t.tap(t.named(pole));
    }
}

const std::vector<std::pair<const char*, int>> kPoleSolution = {
    {"pole1", ITEM_ENPITSU}, {"pole2", ITEM_DESK_FOOT}, {"pole3", ITEM_TSUMAYOUJI}, {"pole4", ITEM_OHASHI}};
const std::vector<int> kPoleItems = {ITEM_OHASHI, ITEM_TSUMAYOUJI, ITEM_DESK_FOOT, ITEM_ENPITSU, ITEM_HOUKI};

TEST_F(EscapeObjectsTest, TheFourPolesOpenOnlyOnceTheWallIsClean) {
    enter({AREA_GIMIC_4POLL, {{EVSW_ITEM_ZOUKIN_WET, GET}}, kPoleItems});
    placeAllFour(*this, kPoleSolution);
    EXPECT_EQ(gsm()->_eventCounter, 4);
    seconds(3);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_DRIVER), NON);
    EXPECT_EQ(gsm()->_gameLock, 0);

    TearDown();
    SetUp();
    enter({AREA_GIMIC_4POLL, {{EVSW_ITEM_ZOUKIN_WET, SET}}, kPoleItems});
    GameObject* drawer = obj(O::OBJ_GIMIC4_HIKIDASHI);
    placeAllFour(*this, kPoleSolution);
    // The reward: the scene locked at once, the flash after 0.5 s, the
    // drawer open 1.5 s later, the screwdriver 0.8 s after that.
    EXPECT_EQ(gsm()->_gameLock, 1);
    EXPECT_FALSE(gsm()->moveDownButtonObj->getComponent<Button>()->interactable);
    eng->audio().mark();
    seconds(0.5f);
    EXPECT_TRUE(played(*eng, "success"));
    EXPECT_EQ(spriteOf(drawer), "Images/map_16_09");
    eng->audio().mark();
    seconds(1.5f);
    EXPECT_TRUE(played(*eng, "open"));
    EXPECT_EQ(spriteOf(drawer), "Images/map_16_08");
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_DRIVER), NON);
    seconds(0.8f);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_DRIVER), GET);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_DRIVER}));
    EXPECT_EQ(storedItems(), (std::vector<int>{ITEM_HOUKI, ITEM_DRIVER}));

    // Solved poles refuse taps; leaving gives nothing back.
    seconds(0.5f);  // the item window has opened
    tap(inv()->itemWindow.get());
    seconds(1.5f);
    ASSERT_EQ(gsm()->_gameLock, 0);
    tap(named("pole1"));
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_DRIVER}));
    tap(gsm()->moveDownButtonObj.get());
    seconds(1);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_HOUKI, ITEM_DRIVER}));
}

// ------------------------------------------------------------ sixteen buttons

std::string buttonName(int k) { return std::string("button") + (k < 10 ? "0" : "") + std::to_string(k); }
const std::vector<int> kMarked = {1, 4, 5, 6, 7, 8, 10, 11, 13, 16};

TEST_F(EscapeObjectsTest, TheSixteenButtonsOpenOnTheExactPatternAfterTheTape) {
    struct Case {
        const char* what;
        int tape;
        bool extraLamp;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"tape not played yet", GET, false, false},
                                           {"one unmarked lamp too many", SET, true, false},
                                           {"the pattern", SET, false, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        enter({AREA_GIMIC_16BUTTON, {{EVSW_ITEM_VIDEOTAPE, c.tape}}, {ITEM_HOUKI}});
        GameObject* b2 = named(buttonName(2));
        tap(b2);
        EXPECT_EQ(gsm()->_eventCounter, -1);
        EXPECT_EQ(b2->getComponent<SpriteRenderer>()->color.g, 0.3f);
        tap(b2);
        EXPECT_EQ(gsm()->_eventCounter, 0);
        EXPECT_EQ(b2->getComponent<SpriteRenderer>()->color.g, 1.0f);
        if (c.extraLamp) tap(named(buttonName(3)));
        for (int k : kMarked) tap(named(buttonName(k)));
        seconds(3);
        EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_NANKIN_KAGI), c.opens ? GET : NON);
        EXPECT_EQ(drawn(obj(O::OBJ_GIMIC16_ZOOM)), c.opens);
        EXPECT_EQ(gm()->CheckHaveItem(ITEM_NANKIN_KAGI), c.opens);
    }
}

// ------------------------------------------------------------ colour bars

TEST_F(EscapeObjectsTest, TheColourBarsClickWithoutPowerAndOpenWhenAllFourMatch) {
    const Color purple{0.72f, 0.7f, 0.86f, 1};
    enter({AREA_GIMIC_COLORBAR, {}, {}});
    GameObject* bar1 = named("bar1");
    GameObject* lamp1 = named("lamp1");
    eng->audio().mark();
    tap(bar1);
    EXPECT_TRUE(played(*eng, "switch"));
    EXPECT_EQ(lamp1->getComponent<SpriteRenderer>()->color.r, purple.r);
    EXPECT_EQ(gsm()->_eventCounter, 0);

    TearDown();
    SetUp();
    enter({AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}}, {}});
    bar1 = named("bar1");
    lamp1 = named("lamp1");
    // No target in this device is purple, so nothing counts on entry.
    EXPECT_EQ(gsm()->_eventCounter, 0);
    Vec2 at = eng->worldToScreen(bar1->position());
    eng->input().push({AppEvent::PointerDown, at.x, at.y});
    eng->step();
    EXPECT_EQ(bar1->getComponent<SpriteRenderer>()->color.r, 0.7f);    // pressed look
    EXPECT_EQ(lamp1->getComponent<SpriteRenderer>()->color.r, 0.63f);  // deep purple
    eng->input().push({AppEvent::PointerUp, at.x, at.y});
    eng->step();
    EXPECT_EQ(bar1->getComponent<SpriteRenderer>()->color.r, 1.0f);
    for (int i = 0; i < 4; ++i) tap(bar1);  // round the five colours
    EXPECT_EQ(lamp1->getComponent<SpriteRenderer>()->color.r, purple.r);

    // Targets in the template: blue, red, pink, deep purple.
    const std::vector<std::pair<const char*, int>> presses = {
        {"bar1", 3}, {"bar2", 4}, {"bar3", 2}, {"bar4", 1}};
    for (auto& [bar, n] : presses)
        for (int i = 0; i < n; ++i) tap(named(bar));
    EXPECT_EQ(gsm()->_eventCounter, 4);
    seconds(2.8f);
    EXPECT_EQ(spriteOf(obj(O::OBJ_GIMIC_BAR_ZOOM)), "Images/map_18_02");
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_VIDEOTAPE), GET);
    EXPECT_TRUE(gm()->CheckHaveItem(ITEM_VIDEOTAPE));
}

// ------------------------------------------------------------ the solution data

// The solution the team fixed, read back from the device templates as the
// game builds them: each piece answers to its own view's controller, each
// pole's template look is its own item, and exactly these buttons are marked.
TEST_F(EscapeObjectsTest, TheDeviceTemplatesHoldTheSolution) {
    enter({AREA_GIMIC_4POLL, {}, {}});
    GameObject* drawer = obj(O::OBJ_GIMIC4_HIKIDASHI);
    ASSERT_NE(drawer, nullptr);
    struct Pole {
        const char* name;
        ITEM_NO okNo;
        const char* look;
    };
    for (const Pole& p :
         {Pole{"pole1", ITEM_ENPITSU, "Images/map_16_06"}, Pole{"pole2", ITEM_DESK_FOOT, "Images/map_16_03"},
          Pole{"pole3", ITEM_TSUMAYOUJI, "Images/map_16_05"},
          Pole{"pole4", ITEM_OHASHI, "Images/map_16_04"}}) {
        SCOPED_TRACE(p.name);
        GameObject* pole = named(p.name);
        ASSERT_NE(pole, nullptr);
        auto* g = pole->getComponent<gimic4>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->okNo, p.okNo);
        EXPECT_EQ(g->nowNo, ITEM_NON);
        EXPECT_EQ(g->gimic4controller.get(), drawer);
        EXPECT_EQ(spriteOf(pole), p.look);
    }

    TearDown();
    SetUp();
    enter({AREA_GIMIC_16BUTTON, {}, {}});
    GameObject* panel = obj(O::OBJ_GIMIC16_ZOOM);
    ASSERT_NE(panel, nullptr);
    const std::vector<int> marked = {1, 4, 5, 6, 7, 8, 10, 11, 13, 16};
    int buttons = 0;
    eng->world().forEachObject([&](GameObject* o) {
        if (o->getComponent<gimic16>()) ++buttons;
    });
    EXPECT_EQ(buttons, 16);
    for (int k = 1; k <= 16; ++k) {
        std::string name = std::string("button") + (k < 10 ? "0" : "") + std::to_string(k);
        SCOPED_TRACE(name);
        GameObject* b = named(name);
        ASSERT_NE(b, nullptr);
        auto* g = b->getComponent<gimic16>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->hitFlg, std::find(marked.begin(), marked.end(), k) != marked.end());
        EXPECT_FALSE(g->nowRampOn);
        EXPECT_EQ(g->gimic16controller.get(), panel);
    }

    TearDown();
    SetUp();
    enter({AREA_GIMIC_COLORBAR, {}, {}});
    GameObject* hatch = obj(O::OBJ_GIMIC_BAR_ZOOM);
    ASSERT_NE(hatch, nullptr);
    struct Bar {
        const char* name;
        const char* lamp;
        gimicbar::BARCOLOR target;
    };
    for (const Bar& b : {Bar{"bar1", "lamp1", gimicbar::BLUE}, Bar{"bar2", "lamp2", gimicbar::RED},
                         Bar{"bar3", "lamp3", gimicbar::PINK}, Bar{"bar4", "lamp4", gimicbar::DEEPPURPLE}}) {
        SCOPED_TRACE(b.name);
        GameObject* bar = named(b.name);
        ASSERT_NE(bar, nullptr);
        auto* g = bar->getComponent<gimicbar>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->hitBarColor, b.target);
        EXPECT_EQ(g->gimicBarController.get(), hatch);
        EXPECT_EQ(g->gimicBarRamp.get(), bar->findChild(b.lamp));
    }
}

// ------------------------------------------------------------ the reward run

Color lampOf(EscapeObjectsTest& t, const char* lamp) {
    return t.named(lamp)->getComponent<SpriteRenderer>()->color;
}

// Each device brought to its winning move; for the 2.8 s of the reward every
// piece refuses, then the reward lands all the same.
TEST_F(EscapeObjectsTest, DuringARewardNoPieceAnswers) {
    struct Case {
        const char* what;
        Progress progress;
        std::function<void(EscapeObjectsTest&)> win;
        std::function<void(EscapeObjectsTest&)> pokeEveryPiece;
        int rewardSwitch;
    };
    const std::vector<Case> cases = {
        {"four poles",
         {AREA_GIMIC_4POLL, {{EVSW_ITEM_ZOUKIN_WET, SET}}, kPoleItems},
         [](EscapeObjectsTest& t) { placeAllFour(t, kPoleSolution); },
         [](EscapeObjectsTest& t) {
             t.select(0);  // the broom left in the bar
             for (const char* p : {"pole1", "pole2", "pole3", "pole4"}) t.tap(t.named(p));
         },
         EVSW_ITEM_DRIVER},
        {"sixteen buttons",
         {AREA_GIMIC_16BUTTON, {{EVSW_ITEM_VIDEOTAPE, SET}}, {}},
         [](EscapeObjectsTest& t) {
             for (int k : kMarked) t.tap(t.named(buttonName(k)));
         },
         [](EscapeObjectsTest& t) {
             for (int k = 1; k <= 16; ++k) t.tap(t.named(buttonName(k)));
         },
         EVSW_ITEM_NANKIN_KAGI},
        {"colour bars",
         {AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}}, {}},
         [](EscapeObjectsTest& t) {
             const std::vector<std::pair<const char*, int>> presses = {
                 {"bar1", 3}, {"bar2", 4}, {"bar3", 2}, {"bar4", 1}};
             for (auto& [bar, n] : presses)
                 for (int i = 0; i < n; ++i) t.tap(t.named(bar));
         },
         [](EscapeObjectsTest& t) {
             for (const char* bar : {"bar1", "bar2", "bar3", "bar4"}) {
                 Vec2 at = t.eng->worldToScreen(t.named(bar)->position());
                 t.eng->input().push({AppEvent::PointerDown, at.x, at.y});
                 t.eng->step();
                 // A refused press leaves the bar's own look alone.
                 EXPECT_EQ(t.named(bar)->getComponent<SpriteRenderer>()->color.r, 1.0f) << bar;
                 t.eng->input().push({AppEvent::PointerUp, at.x, at.y});
                 t.eng->step();
             }
         },
         EVSW_ITEM_VIDEOTAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        enter(c.progress);
        c.win(*this);
        ASSERT_EQ(gsm()->_gameLock, 1);
        const int counter = gsm()->_eventCounter;
        const std::vector<int> items = gm()->items;
        std::vector<Color> lamps;
        for (const char* l : {"lamp1", "lamp2", "lamp3", "lamp4"})
            if (named(l)) lamps.push_back(lampOf(*this, l));

        eng->audio().mark();
        c.pokeEveryPiece(*this);  // 16 taps at most: well inside the 2.8 s
        EXPECT_FALSE(played(*eng, "switch"));
        EXPECT_EQ(gsm()->_eventCounter, counter);
        EXPECT_EQ(gm()->items, items);
        for (size_t i = 0; i < lamps.size(); ++i) {
            std::string l = "lamp" + std::to_string(i + 1);
            EXPECT_EQ(lampOf(*this, l.c_str()), lamps[i]) << l;
        }
        EXPECT_EQ(gm()->CheckEvSwitch(c.rewardSwitch), NON);

        seconds(2.8f);
        EXPECT_EQ(gm()->CheckEvSwitch(c.rewardSwitch), GET);
    }
}

// ------------------------------------------------------------ a solved device

TEST_F(EscapeObjectsTest, ASolvedDeviceKeepsItsLookAndIgnoresItsPieces) {
    // Sixteen buttons: the opened panel shows, the lamps stay off and silent.
    enter({AREA_GIMIC_16BUTTON, {{EVSW_ITEM_VIDEOTAPE, SET}, {EVSW_ITEM_NANKIN_KAGI, SET}}, {}});
    EXPECT_TRUE(drawn(obj(O::OBJ_GIMIC16_ZOOM)));
    eng->audio().mark();
    tap(named(buttonName(1)));
    EXPECT_FALSE(played(*eng, "switch"));
    EXPECT_FALSE(named(buttonName(1))->getComponent<gimic16>()->nowRampOn);
    EXPECT_EQ(gsm()->_eventCounter, 0);

    // Colour bars: every lamp shows its target, whatever the bar would show
    // now; presses are silent and leave the bars' look alone.
    for (int tape : {GET, SET}) {
        SCOPED_TRACE(tape);
        TearDown();
        SetUp();
        enter({AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}, {EVSW_ITEM_VIDEOTAPE, tape}}, {}});
        const std::vector<std::pair<const char*, Color>> targets = {{"lamp1", {0.47f, 0.65f, 0.85f, 1}},
                                                                    {"lamp2", {1.0f, 0.3f, 0.3f, 1}},
                                                                    {"lamp3", {0.87f, 0.48f, 0.73f, 1}},
                                                                    {"lamp4", {0.63f, 0.2f, 0.52f, 1}}};
        for (auto& [lamp, colour] : targets) EXPECT_EQ(lampOf(*this, lamp), colour) << lamp;
        EXPECT_EQ(gsm()->_eventCounter, 0);  // no target is purple
        eng->audio().mark();
        GameObject* bar1 = named("bar1");
        Vec2 at = eng->worldToScreen(bar1->position());
        eng->input().push({AppEvent::PointerDown, at.x, at.y});
        eng->step();
        EXPECT_EQ(bar1->getComponent<SpriteRenderer>()->color.r, 1.0f);
        eng->input().push({AppEvent::PointerUp, at.x, at.y});
        eng->step();
        EXPECT_FALSE(played(*eng, "switch"));
        EXPECT_EQ(lampOf(*this, "lamp1"), targets[0].second);
        EXPECT_EQ(gsm()->_eventCounter, 0);
    }
}

TEST_F(EscapeObjectsTest, ABarWhoseTargetIsPurpleCountsFromTheStartAndAnUnpoweredPressOnlyClicks) {
    enter({AREA_GIMIC_COLORBAR, {}, {}});
    GameObject* hatch = obj(O::OBJ_GIMIC_BAR_ZOOM);
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(gsm()->_eventCounter, 0);
    Json extra = {{"name", "bar5"},
                  {"position", {0, -100, 0}},
                  {"components",
                   {{{"type", "SpriteRenderer"}, {"sprite", "Images/map_18_09"}, {"order", 12}},
                    {{"type", "gimicbar"}, {"hitBarColor", 0}}}}};
    GameObject* bar5 = eng->world().instantiateJson(extra, "bar5.json", hatch, nullptr, "bar5");
    ASSERT_NE(bar5, nullptr);
    frames(1);
    EXPECT_EQ(gsm()->_eventCounter, 1);

    // Without power the press clicks and nothing else: no pressed look either.
    GameObject* bar1 = named("bar1");
    Vec2 at = eng->worldToScreen(bar1->position());
    eng->audio().mark();
    eng->input().push({AppEvent::PointerDown, at.x, at.y});
    eng->step();
    EXPECT_TRUE(played(*eng, "switch"));
    EXPECT_EQ(bar1->getComponent<SpriteRenderer>()->color.r, 1.0f);
    eng->input().push({AppEvent::PointerUp, at.x, at.y});
    eng->step();
    EXPECT_EQ(gsm()->_eventCounter, 1);
}

}  // namespace
}  // namespace kel::testing
