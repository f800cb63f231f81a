// What a tap on each escape object does for the progress it is made with and
// the item in hand: switches, items, the view, its background, the sounds of
// the tap itself and the messages that follow. Then the answers that live
// over several taps or over time (the lid, the two faucets, the bars, the
// padlock, the ladder).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "objects/ObjectsTestSupport.h"
#include "scene/SceneData.h"
#include "scene/TextController.h"

namespace kel::testing {
namespace {

using O = EscapeObjManager;

// Shown and Hidden both need a live object of the id. Shown means it passes drawn(): active, with
// an enabled sprite renderer and a non-empty sprite. Hidden is a live object that fails this, and
// it can still be tapped. Absent means obj() finds none, so an object that is inactive or already
// being destroyed counts as Absent, not Hidden. Any makes no claim.
enum class Look { Any, Shown, Hidden, Absent };
constexpr Look S = Look::Shown, H = Look::Hidden, A = Look::Absent, Any = Look::Any;

using Sounds = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Each test that walks a table restarts the whole fixture for every row, so the helpers here keep
// no state of their own. They look up the scene manager, text bar and inventory afresh through the
// engine, because those objects are replaced when a row starts again.
class ResponsesTest : public EscapeObjectsTest {
public:
    /// Sounds started since the last mark, without their folder.
    Sounds sounds() {
        Sounds out;
        // rfind with position 0 can only match at the very start, so this is a prefix test.
        // "Sounds/move" loses its first seven characters and becomes "move", while a path without
        // the folder passes through unchanged. The order of playing is kept.
        for (const std::string& p : eng->audio().playedSinceMark())
            out.push_back(p.rfind("Sounds/", 0) == 0 ? p.substr(7) : p);
        return out;
    }
    /// A tap as the player makes it; the sounds of just that tap.
    Sounds tapAndListen(GameObject* o) {
        // The mark comes right before the tap so that sounds from entering the view or from
        // selecting a slot are left out. The tap runs two engine steps, press and release, and a
        // sound started anywhere in those two frames is counted.
        eng->audio().mark();
        // With a null object the assertion inside tap() leaves only tap(). The test is marked as
        // failed, but this helper goes on and returns whatever was played since the mark.
        tap(o);
        return sounds();
    }

    // Returns null while there is no scene manager or no text panel, so playOn can ask on every
    // frame, whatever state the scene is in.
    TextController* bar() {
        GameSceneManager* g = gsm();
        return g && g->textPanel ? g->textPanel->getComponent<TextController>() : nullptr;
    }
    /// Plays on for `s` seconds as a patient player would: every message is
    /// read and dismissed, every gained item sent into the bar. The texts
    /// read, in order.
    Texts playOn(float s) {
        Texts read;
        // Sixty steps make one second. The frame count is cut off here, while seconds() rounds it;
        // playOn(0.5f) runs 30 frames and playOn(2.5f) runs 150.
        for (int f = 0; f < int(s * 60); ++f) {
            eng->step();
            TextController* tc = bar();
            if (tc && gsm()->messageShown() && tc->mode() == 1) {
                // The text is taken before the trigger is pushed, because the push is what
                // dismisses the message. Waiting for mode 1 as well as for the panel keeps a
                // message from being recorded on frames where it is up but not yet in that mode.
                read.push_back(tc->currentText());
                tc->pushTriget();
            }
            ItemController* ic = inv();
            // At most one push per frame, and none while viewLock is held. Tests that read the
            // item list at a precise moment use seconds() instead, which pushes nothing and leaves
            // messages standing.
            if (ic && ic->getFlgs > 0 && ic->viewLock == 0) ic->pushViewWindow();
        }
        return read;
    }
    // This is the area held in memory by the game manager. What was written to the store is a
    // separate question, which the test of the ways out asks on its own.
    int area() { return int(gm()->nowAreaNo); }
    bool flashShown() {
        GameSceneManager* g = gsm();
        // activeSelf reads the panel's own flag, so the answer does not depend on whether its
        // parents are active.
        return g && g->flashPanel && g->flashPanel->activeSelf();
    }
    // Never yields Any, so a row that says Any has to be skipped before comparing; compared
    // directly it would fail for every object.
    static Look lookOf(GameObject* o) { return !o ? A : drawn(o) ? S : H; }
    // Uses the same filter as obj(), but goes on after the first match. obj() would return one
    // object just the same if a second copy had been made, so only a count can show that the water
    // was doubled.
    int count(int id) {
        int n = 0;
        eng->world().forEachObject([&](GameObject* o) {
            if (o->destroyPending() || !o->activeInHierarchy()) return;
            if (auto* e = o->getComponent<EscapeObjManager>(); e && int(e->_objId) == id) ++n;
        });
        return n;
    }
};

// Turns the look into a word, so that a failed comparison prints "hidden" against "shown" instead
// of two bare enum values.
std::string lookName(Look l) { return l == S ? "shown" : l == H ? "hidden" : l == A ? "absent" : "any"; }

// ------------------------------------------------------------ ways out

struct WayRow {
    // The item list given here is not used: both tests that read the table copy the progress and
    // put the broom in as its single item. Only the area and the switches of a row matter.
    Progress progress;
    int obj;
    int to;
    bool deep;  // a deep fade: the swap waits for the cover, and the hand is emptied
};

// Each is tapped with the broom in hand, so it also shows that whatever is
// held does not matter. Some are not drawn and lead on all the same.
const std::vector<WayRow>& wayRows() {
    // Built once, on the first call, and shared by two tests: one plays the move to its end, the
    // other looks only at the queued step. A new way out added here is covered by both. Four rows
    // are deep: the tatami, the opened window, the hole back from the neighbour cell, and the
    // outer window of the garden.
    static const std::vector<WayRow> table = {
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_SYOKUJI, AREA_DESK, false},  // meal not yet placed: hidden
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_TETUGOUSHI, GET}}},
         O::OBJ_TETSUGOUSHI,
         AREA_WINDOW,
         false},  // hidden
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_TV, AREA_TV, false},
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_TANA, AREA_TANA, false},
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_TOIRE, AREA_TOIRE, false},
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_FUTON, AREA_HUTON, false},
        {{AREA_A_WINDOWSIDE, {}}, O::OBJ_GO_SENMENA, AREA_SENMENDAI_A, false},
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_TATAMI_KAGI, SET}}}, O::OBJ_TATAMI, AREA_B_WINDOWSIDE, true},
        {{AREA_A_DOORSIDE, {}}, O::OBJ_YOGORE, AREA_YOGOREKABE, false},
        {{AREA_A_DOORSIDE, {{EVSW_ITEM_ZOUKIN_WET, SET}}},
         O::OBJ_YOGORE,
         AREA_YOGOREKABE,
         false},                                                                // washed: hidden
        {{AREA_A_DOORSIDE, {}}, O::OBJ_SHOKUJIGUCHI, AREA_SYOKUJIMADO, false},  // no meal waiting: hidden
        {{AREA_A_DOORSIDE, {}}, O::OBJ_NOTE, AREA_NOTE, false},
        {{AREA_WINDOW, {{EVSW_ITEM_TETUGOUSHI, GET}}}, O::OBJ_TETSUGOUSHI_ZOOM, AREA_GARDEN_WALLSIDE, true},
        {{AREA_B_WINDOWSIDE, {}}, O::OBJ_JYAGUCHI_B, AREA_SENMENDAI_B, false},
        {{AREA_B_WINDOWSIDE, {{EVSW_ITEM_JYAGUCHI, SET}}},
         O::OBJ_JYAGUCHI_B,
         AREA_SENMENDAI_B,
         false},  // hidden
        {{AREA_B_WINDOWSIDE, {}}, O::OBJ_B_TANA, AREA_GIMIC_4POLL, false},
        {{AREA_B_WINDOWSIDE, {}}, O::OBJ_GIMIC16, AREA_GIMIC_16BUTTON, false},
        {{AREA_B_WINDOWSIDE, {}}, O::OBJ_GIMIC_BAR, AREA_GIMIC_COLORBAR, false},
        {{AREA_B_WINDOWSIDE, {{EVSW_ITEM_NANKIN_KAGI, SET}}},
         O::OBJ_NANKINBOX,
         AREA_NANKINBOX,
         false},  // hidden
        {{AREA_B_WINDOWSIDE, {}}, O::OBJ_ANA_B, AREA_A_WINDOWSIDE, true},
        {{AREA_B_DOORSIDE, {}}, O::OBJ_GOMIHAKO, AREA_GOMIHAKO, false},
        {{AREA_GARDEN_BILLSIDE, {}}, O::OBJ_SOTOMADO, AREA_A_DOORSIDE, true},
    };
    return table;
}

TEST_F(ResponsesTest, EveryWayLeadsToItsViewWhateverIsInHand) {
    for (const WayRow& row : wayRows()) {
        // A copy, since the table is constant and is read again by the queue test.
        Progress p = row.progress;
        p.items = {ITEM_HOUKI};
        SCOPED_TRACE(O::objIdName(row.obj) + " in " + describe(p));
        // The framework has already called SetUp once and will call TearDown after the last row,
        // so tearing down first keeps the calls in pairs. Each row gets a new engine and a new
        // memory store; without this, switches and items of one row would leak into the next.
        TearDown();
        SetUp();
        enter(p);
        // The broom is the only item, so it sits in slot 0. Selecting is itself a tap of two
        // frames, which is why the background is noted only afterwards.
        select(0);
        std::string before = background();
        // obj() asks only for a live, active object, not a drawn one, so the hidden rows are found
        // and tapped like the others.
        EXPECT_EQ(tapAndListen(obj(row.obj)), Sounds{"move"});
        // A cut swaps the view at once; a deep fade first covers the old one.
        EXPECT_EQ(background() == before, row.deep) << before;
        // 150 frames, enough for a deep fade to cover the old view, swap it and release the scene
        // lock checked at the end of the row.
        seconds(2.5f);
        EXPECT_EQ(areaName(area()), areaName(row.to));
        // The move has to reach the saved progress too, not just the running game. A missing key
        // reads as -1 and shows up as a mismatch.
        EXPECT_EQ(store->loadInt("NOW_AREANO").value_or(-1), row.to);
        EXPECT_NE(background(), before);
        // Emptying the hand only clears the selection. The next check shows that the broom is
        // still owned in both cases, so a deep row ends with ITEM_NON selected and the broom in
        // the list.
        EXPECT_EQ(itemName(inv()->nowSelectingItem()), itemName(row.deep ? ITEM_NON : ITEM_HOUKI));
        EXPECT_EQ(gm()->items, std::vector<int>{ITEM_HOUKI});
        EXPECT_EQ(gsm()->_gameLock, 0);
    }
}

// ------------------------------------------------------------ one tap

struct Row {
    // Rows are filled by position. The fields up to tapSounds are given in every row; the later
    // ones have defaults and can be left off from the end, but a row that wants "others" must
    // first fill messages, look, sprite and background, with empty values where nothing is to be
    // checked.
    const char* what;
    Progress progress;
    // Counts from 0 into the starting item list: with the broom and the meal owned, slot 1 is the
    // meal. It is checked against the size of the inventory's button list when selected.
    int slot;  // the slot selected before the tap; -1 none
    int obj;
    // After the tap and what follows it has played out:
    std::vector<std::pair<int, int>> switches;      // these switches hold these values
    // Compared as a whole and in order, both with the running game and with the store, so an extra
    // item, a lost one or a changed order fails the row.
    std::vector<int> items;                         // the item list, exactly
    int area;                                       // the view
    Sounds tapSounds;                               // exactly these, on the tap's own frames
    // An empty list is a real expectation here: the row then fails if any message appears within
    // the three seconds played.
    Texts messages = {};                            // exactly these, in order
    Look look = Any;                                // the tapped object
    // Empty means "not checked", so a row cannot use this field to demand an empty sprite; the
    // look Hidden covers that.
    std::string sprite = "";                        // its sprite, when given
    std::string background = "";                    // checked when given
    // Each id is looked up after everything has played out. Absent is a useful value here, for
    // instance to show that no stick lies under the futon once it has been taken.
    std::vector<std::pair<int, Look>> others = {};  // objects made (or not) by the tap
    // Unset means "not checked", which differs from ITEM_NON: that value demands an empty hand.
    std::optional<int> selectedAfter = std::nullopt;
};

// An item used up goes from GET to SET and leaves the list: the meal in slot 1 of broom and meal
// gives SYOKUJI=SET, the list with the broom alone, and an empty hand. A tool that is kept stays
// at GET, as the screwdriver does after the window bars. Many objects also have a row with the
// wrong thing or an empty hand, to show that switches and items then stay put.
const std::vector<Row>& rows() {
    // The second bars need two success rows, since the result depends on what is owned. Without
    // the first pair in the list the player gains ITEM_TETUGOUSHI; with it, that entry gives way
    // to ITEM_TETUGOUSHI2. Both rows end with two items, the screwdriver and one entry for bars,
    // and both set the switch EVSW_ITEM_TETUGOUSHI2 to GET.
    static const std::vector<Row> table = {
        // ---- picked up
        {"rag",
         {AREA_A_WINDOWSIDE, {}},
         -1,
         O::OBJ_ZOUKIN,
         {{EVSW_ITEM_ZOUKIN, GET}},
         {ITEM_ZOUKIN},
         AREA_A_WINDOWSIDE,
         {"getItem"},
         {},
         S,
         "Images/map_01_02"},
        {"rag already taken",
         {AREA_A_WINDOWSIDE, {{EVSW_ITEM_ZOUKIN, SET}}},
         -1,
         O::OBJ_ZOUKIN,
         {{EVSW_ITEM_ZOUKIN, SET}},
         {},
         AREA_A_WINDOWSIDE,
         {},
         {},
         S,
         "Images/map_01_02"},
        {"broom",
         {AREA_A_WINDOWSIDE, {}},
         -1,
         O::OBJ_HOUKI,
         {{EVSW_ITEM_HOUKI, GET}},
         {ITEM_HOUKI},
         AREA_A_WINDOWSIDE,
         {"getItem"},
         {},
         A},
        {"rice cake",
         {AREA_DESK, {{EVSW_ITEM_SYOKUJI, SET}}},
         -1,
         O::OBJ_OMOCHI,
         {{EVSW_ITEM_OMOCHI, GET}},
         {ITEM_OMOCHI},
         AREA_DESK,
         {"getItem"},
         {},
         A,
         "",
         "",
         {{O::OBJ_OHASHI, S}}},
        {"chopsticks",
         {AREA_DESK, {{EVSW_ITEM_SYOKUJI, SET}}},
         -1,
         O::OBJ_OHASHI,
         {{EVSW_ITEM_OHASHI, GET}},
         {ITEM_OHASHI},
         AREA_DESK,
         {"getItem"},
         {},
         A,
         "",
         "",
         {{O::OBJ_OMOCHI, S}}},
        {"string",
         {AREA_TOIRE_TANK, {}},
         -1,
         O::OBJ_HIMO,
         {{EVSW_ITEM_HIMO, GET}},
         {ITEM_HIMO},
         AREA_TOIRE_TANK,
         {"getItem"},
         {},
         A},
        {"meal at the hatch",
         {AREA_SYOKUJIMADO, {{EVSW_LANCH_TIME, ON}}},
         -1,
         O::OBJ_SYOKUJI_ZOOM,
         {{EVSW_ITEM_SYOKUJI, GET}},
         {ITEM_SYOKUJI},
         AREA_SYOKUJIMADO,
         {"getItem"},
         {},
         A,
         "",
         "",
         {{O::OBJ_HARI, S}}},
        {"toothpick",
         {AREA_GOMIHAKO, {}},
         -1,
         O::OBJ_TUMAYOUJI,
         {{EVSW_ITEM_TSUMAYOUJI, GET}},
         {ITEM_TSUMAYOUJI},
         AREA_GOMIHAKO,
         {"getItem"},
         {},
         A},
        {"pencil",
         {AREA_B_DOORSIDE, {}},
         -1,
         O::OBJ_ENPITSU,
         {{EVSW_ITEM_ENPITSU, GET}},
         {ITEM_ENPITSU},
         AREA_B_DOORSIDE,
         {"getItem"},
         {},
         A,
         "",
         "",
         {{O::OBJ_TSUKUE, S}}},
        {"desk leg",
         {AREA_B_DOORSIDE, {}},
         -1,
         O::OBJ_TSUKUE,
         {{EVSW_ITEM_DESK_FOOT, GET}},
         {ITEM_DESK_FOOT},
         AREA_B_DOORSIDE,
         {"getItem"},
         {},
         S,
         "Images/map_15_05"},
        {"desk leg already taken",
         {AREA_B_DOORSIDE, {{EVSW_ITEM_DESK_FOOT, SET}}},
         -1,
         O::OBJ_TSUKUE,
         {{EVSW_ITEM_DESK_FOOT, SET}},
         {},
         AREA_B_DOORSIDE,
         {},
         {},
         S,
         "Images/map_15_05"},

        // ---- close views that change by a tap
        {"notebook opened",
         {AREA_NOTE, {}},
         -1,
         O::OBJ_NOTE_ZOOM,
         {},
         {},
         AREA_NOTE,
         {"page"},
         {},
         A,
         "",
         "Images/map_07_02"},
        {"futon turned back: the stick",
         {AREA_HUTON, {}},
         -1,
         O::OBJ_FUTON_ZOOM,
         {},
         {},
         AREA_HUTON,
         {"huton"},
         {},
         A,
         "",
         "Images/map_09_02",
         {{O::OBJ_KINOBOU, S}}},
        {"futon turned back, stick already taken",
         {AREA_HUTON, {{EVSW_ITEM_KINOBOU, SET}}},
         -1,
         O::OBJ_FUTON_ZOOM,
         {},
         {},
         AREA_HUTON,
         {"huton"},
         {},
         A,
         "",
         "Images/map_09_02",
         {{O::OBJ_KINOBOU, A}}},
        {"tank lid lifted", {AREA_TOIRE, {}}, -1, O::OBJ_TANKU_FUTA, {}, {}, AREA_TOIRE, {"open"}, {}, H},

        // ---- things that take an item
        {"meal placed on the desk",
         {AREA_DESK, {{EVSW_ITEM_SYOKUJI, GET}}, {ITEM_HOUKI, ITEM_SYOKUJI}},
         1,
         O::OBJ_SYOKUJI_DESK,
         {{EVSW_ITEM_SYOKUJI, SET}},
         {ITEM_HOUKI},
         AREA_DESK,
         {"set"},
         {},
         S,
         "",
         "",
         {{O::OBJ_OMOCHI, S}, {O::OBJ_OHASHI, S}},
         ITEM_NON},
        {"desk with the wrong thing",
         {AREA_DESK, {{EVSW_ITEM_SYOKUJI, GET}}, {ITEM_HOUKI, ITEM_SYOKUJI}},
         0,
         O::OBJ_SYOKUJI_DESK,
         {{EVSW_ITEM_SYOKUJI, GET}},
         {ITEM_HOUKI, ITEM_SYOKUJI},
         AREA_DESK,
         {},
         {},
         H,
         "",
         "",
         {{O::OBJ_OMOCHI, A}},
         ITEM_HOUKI},
        {"tape into the television",
         {AREA_TV, {{EVSW_ITEM_VIDEOTAPE, GET}}, {ITEM_VIDEOTAPE}},
         0,
         O::OBJ_TV_ZOOM,
         {{EVSW_ITEM_VIDEOTAPE, SET}},
         {},
         AREA_TV,
         {"set"},
         {},
         S},
        {"television, nothing in hand",
         {AREA_TV, {{EVSW_ITEM_VIDEOTAPE, GET}}, {ITEM_VIDEOTAPE}},
         -1,
         O::OBJ_TV_ZOOM,
         {{EVSW_ITEM_VIDEOTAPE, GET}},
         {ITEM_VIDEOTAPE},
         AREA_TV,
         {},
         {},
         H},
        {"wet rag on the stain",
         {AREA_YOGOREKABE, {{EVSW_ITEM_ZOUKIN_WET, GET}}, {ITEM_ZOUKIN_WET}},
         0,
         O::OBJ_YOGORE_ZOOM,
         {{EVSW_ITEM_ZOUKIN_WET, SET}},
         {},
         AREA_YOGOREKABE,
         {"success"},
         {},
         S,
         "",
         "Images/map_04_01"},
        {"dry rag on the stain",
         {AREA_YOGOREKABE, {{EVSW_ITEM_ZOUKIN, GET}}, {ITEM_ZOUKIN}},
         0,
         O::OBJ_YOGORE_ZOOM,
         {{EVSW_ITEM_ZOUKIN_WET, NON}},
         {ITEM_ZOUKIN},
         AREA_YOGOREKABE,
         {},
         {},
         S,
         "",
         "Images/map_04_02"},
        {"hook into the hole: the tatami turns",
         {AREA_A_WINDOWSIDE, {{EVSW_ITEM_TATAMI_KAGI, GET}}, {ITEM_TATAMI_KAGI}},
         0,
         O::OBJ_ANA,
         {{EVSW_ITEM_TATAMI_KAGI, SET}},
         {},
         AREA_A_WINDOWSIDE,
         {"success"},
         {},
         A,
         "",
         "",
         {{O::OBJ_TATAMI, S}}},
        {"hole, something else in hand",
         {AREA_A_WINDOWSIDE, {{EVSW_ITEM_KINOBOU, GET}}, {ITEM_KINOBOU}},
         0,
         O::OBJ_ANA,
         {{EVSW_ITEM_TATAMI_KAGI, NON}},
         {ITEM_KINOBOU},
         AREA_A_WINDOWSIDE,
         {},
         {"何かを引っかけられそうな穴だ"},
         S,
         "",
         "",
         {{O::OBJ_TATAMI, A}}},
        {"screwdriver on the window bars",
         {AREA_WINDOW, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}},
         0,
         O::OBJ_TETSUGOUSHI_ZOOM,
         {{EVSW_ITEM_TETUGOUSHI, GET}, {EVSW_ITEM_DRIVER, GET}},
         {ITEM_DRIVER, ITEM_TETUGOUSHI},
         AREA_WINDOW,
         {"success"},
         {},
         S,
         "",
         "Images/map_14_02"},
        {"window bars, nothing in hand",
         {AREA_WINDOW, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}},
         -1,
         O::OBJ_TETSUGOUSHI_ZOOM,
         {{EVSW_ITEM_TETUGOUSHI, NON}},
         {ITEM_DRIVER},
         AREA_WINDOW,
         {},
         {},
         S,
         "",
         "Images/map_14_01"},
        {"window with its bars out: deep to the garden",
         {AREA_WINDOW, {{EVSW_ITEM_TETUGOUSHI, GET}}},
         -1,
         O::OBJ_TETSUGOUSHI_ZOOM,
         {},
         {},
         AREA_GARDEN_WALLSIDE,
         {"move"},
         {},
         Any,
         "",
         "Images/map_20_01"},

        // ---- the needle beyond the hatch
        {"needle, nothing in hand",
         {AREA_SYOKUJIMADO, {}},
         -1,
         O::OBJ_HARI,
         {{EVSW_CHECK_KAGITUME, ON}},
         {},
         AREA_SYOKUJIMADO,
         {},
         {"床に何か落ちている", "手が届かないな"},
         S},
        {"needle, the rag",
         {AREA_SYOKUJIMADO, {}, {ITEM_ZOUKIN}},
         0,
         O::OBJ_HARI,
         {{EVSW_CHECK_KAGITUME, ON}},
         {ITEM_ZOUKIN},
         AREA_SYOKUJIMADO,
         {},
         {"床に何か落ちている", "手が届かないな"},
         S},
        {"needle, the string",
         {AREA_SYOKUJIMADO, {}, {ITEM_HIMO}},
         0,
         O::OBJ_HARI,
         {{EVSW_CHECK_KAGITUME, ON}},
         {ITEM_HIMO},
         AREA_SYOKUJIMADO,
         {},
         {"ヒモだけじゃ取れないな", "何か道具を組み合わせてみるか"},
         S},
        {"needle, broom with string",
         {AREA_SYOKUJIMADO, {}, {ITEM_HOUKI_HIMO}},
         0,
         O::OBJ_HARI,
         {{EVSW_CHECK_KAGITUME, ON}, {EVSW_ITEM_KAGIZUME, NON}},
         {ITEM_HOUKI_HIMO},
         AREA_SYOKUJIMADO,
         {},
         {"これだけじゃ釣り上がらないな"},
         S},
        {"needle fished up with the rice cake",
         {AREA_SYOKUJIMADO, {}, {ITEM_HIMO, ITEM_HOUKI_HIMO_OMOCHI}},
         1,
         O::OBJ_HARI,
         {{EVSW_CHECK_KAGITUME, ON}, {EVSW_ITEM_HOUKI_HIMO_OMOCHI, SET}, {EVSW_ITEM_KAGIZUME, GET}},
         {ITEM_HIMO, ITEM_KAGIZUME},
         AREA_SYOKUJIMADO,
         {"success"},
         {},
         A},

        // ---- the faucets
        {"handle onto the cell's faucet",
         {AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, GET}}, {ITEM_JYAGUCHI}},
         0,
         O::OBJ_JYAGUCHI_ZOOM,
         {{EVSW_ITEM_JYAGUCHI, SET}},
         {},
         AREA_SENMENDAI_A,
         {"set"},
         {},
         S,
         "",
         "",
         {{O::OBJ_WATOR, A}}},
        {"cell's faucet without its handle",
         {AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, GET}}, {ITEM_JYAGUCHI}},
         -1,
         O::OBJ_JYAGUCHI_ZOOM,
         {{EVSW_ITEM_JYAGUCHI, GET}},
         {ITEM_JYAGUCHI},
         AREA_SENMENDAI_A,
         {},
         {},
         H,
         "",
         "",
         {{O::OBJ_WATOR, A}}},
        {"cell's faucet turned: water",
         {AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, SET}}},
         -1,
         O::OBJ_JYAGUCHI_ZOOM,
         {},
         {},
         AREA_SENMENDAI_A,
         {"jyaguchi"},
         {},
         S,
         "",
         "",
         {{O::OBJ_WATOR, S}}},
        {"neighbour's handle turned once",
         {AREA_SENMENDAI_B, {}},
         -1,
         O::OBJ_JYAGUCHI_B_ZOOM,
         {{EVSW_ITEM_JYAGUCHI, NON}},
         {},
         AREA_SENMENDAI_B,
         {"jyaguchi"},
         {},
         S},

        // ---- the neighbour cell's devices and box, the garden
        {"screwdriver powers the colour bars",
         {AREA_GIMIC_COLORBAR, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}},
         0,
         O::OBJ_GIMIC_BAR_ZOOM,
         {{EVSW_GIMIC_POWER_ON, ON}},
         {ITEM_DRIVER},
         AREA_GIMIC_COLORBAR,
         {"success"},
         {},
         S,
         "Images/map_18_03",
         "",
         {},
         ITEM_NON},
        {"colour bars, nothing in hand",
         {AREA_GIMIC_COLORBAR, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}},
         -1,
         O::OBJ_GIMIC_BAR_ZOOM,
         {{EVSW_GIMIC_POWER_ON, NON}},
         {ITEM_DRIVER},
         AREA_GIMIC_COLORBAR,
         {},
         {},
         H},
        {"colour bars already powered",
         {AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}}, {ITEM_DRIVER}},
         0,
         O::OBJ_GIMIC_BAR_ZOOM,
         {{EVSW_GIMIC_POWER_ON, ON}},
         {ITEM_DRIVER},
         AREA_GIMIC_COLORBAR,
         {},
         {},
         S,
         "Images/map_18_03",
         "",
         {},
         ITEM_DRIVER},
        {"padlock, nothing in hand",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, GET}}, {ITEM_NANKIN_KAGI}},
         -1,
         O::OBJ_NANKIN_JYOU,
         {{EVSW_ITEM_NANKIN_KAGI, GET}},
         {ITEM_NANKIN_KAGI},
         AREA_NANKINBOX,
         {"lock"},
         {},
         S,
         "",
         "Images/map_19_01"},
        {"padlock, the wrong thing",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, GET}}, {ITEM_DRIVER, ITEM_NANKIN_KAGI}},
         0,
         O::OBJ_NANKIN_JYOU,
         {{EVSW_ITEM_NANKIN_KAGI, GET}},
         {ITEM_DRIVER, ITEM_NANKIN_KAGI},
         AREA_NANKINBOX,
         {"lock"},
         {},
         S},
        {"padlock, its key",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, GET}}, {ITEM_DRIVER, ITEM_NANKIN_KAGI}},
         1,
         O::OBJ_NANKIN_JYOU,
         {{EVSW_ITEM_NANKIN_KAGI, SET}, {EVSW_ITEM_ROPE, NON}},
         {ITEM_DRIVER},
         AREA_NANKINBOX,
         {"success"},
         {},
         H,
         "",
         "Images/map_19_01"},
        {"unlocked box opened: the rope",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, SET}}},
         -1,
         O::OBJ_NANKIN_JYOU,
         {{EVSW_ITEM_ROPE, GET}},
         {ITEM_ROPE},
         AREA_NANKINBOX,
         {"open"},
         {},
         H,
         "",
         "Images/map_19_03"},
        {"box opened again, rope already taken",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, SET}, {EVSW_ITEM_ROPE, SET}}},
         -1,
         O::OBJ_NANKIN_JYOU,
         {{EVSW_ITEM_ROPE, SET}},
         {},
         AREA_NANKINBOX,
         {"open"},
         {},
         H,
         "",
         "Images/map_19_03"},
        {"second bars unscrewed",
         {AREA_GARDEN_BILLSIDE, {{EVSW_ITEM_TETUGOUSHI, SET}}, {ITEM_DRIVER}},
         0,
         O::OBJ_TETSUGOUSHI_B,
         {{EVSW_ITEM_TETUGOUSHI2, GET}},
         {ITEM_DRIVER, ITEM_TETUGOUSHI},
         AREA_GARDEN_BILLSIDE,
         {"success"},
         {},
         A},
        {"second bars with the first in hand: one pair",
         {AREA_GARDEN_BILLSIDE, {{EVSW_ITEM_TETUGOUSHI, GET}}, {ITEM_DRIVER, ITEM_TETUGOUSHI}},
         0,
         O::OBJ_TETSUGOUSHI_B,
         {{EVSW_ITEM_TETUGOUSHI2, GET}},
         {ITEM_DRIVER, ITEM_TETUGOUSHI2},
         AREA_GARDEN_BILLSIDE,
         {"success"},
         {},
         A},
        {"second bars, nothing in hand",
         {AREA_GARDEN_BILLSIDE, {}, {ITEM_DRIVER}},
         -1,
         O::OBJ_TETSUGOUSHI_B,
         {{EVSW_ITEM_TETUGOUSHI2, NON}},
         {ITEM_DRIVER},
         AREA_GARDEN_BILLSIDE,
         {},
         {},
         S},
        {"ladder stood against the wall",
         {AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_HASHIGO, GET}}, {ITEM_DRIVER, ITEM_HASHIGO}},
         1,
         O::OBJ_HASHIGO,
         {{EVSW_ITEM_HASHIGO, SET}},
         {ITEM_DRIVER},
         AREA_GARDEN_WALLSIDE,
         {"success"},
         {},
         S,
         "",
         "",
         {},
         ITEM_NON},
        {"the rope alone at the wall",
         {AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_ROPE, GET}}, {ITEM_ROPE}},
         0,
         O::OBJ_HASHIGO,
         {{EVSW_ITEM_HASHIGO, NON}},
         {ITEM_ROPE},
         AREA_GARDEN_WALLSIDE,
         {},
         {"引っかけられる所が無いな"},
         H},
        {"the wall, nothing in hand",
         {AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_ROPE, GET}}, {ITEM_ROPE}},
         -1,
         O::OBJ_HASHIGO,
         {{EVSW_ITEM_HASHIGO, NON}},
         {ITEM_ROPE},
         AREA_GARDEN_WALLSIDE,
         {},
         {},
         H},
    };
    return table;
}

TEST_F(ResponsesTest, EachTapDoesWhatItsObjectAndTheHandCallFor) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.what) + " [" + O::objIdName(row.obj) + " in " + describe(row.progress) +
                     "]");
        // Same restart as for the ways out: a fresh engine and store per row, so rows can be
        // added, removed or reordered without affecting each other.
        TearDown();
        SetUp();
        enter(row.progress);
        if (row.slot >= 0) select(row.slot);
        GameObject* target = obj(row.obj);
        // A fatal assertion leaves the whole test, so rows after a missing object are not run. The
        // trace above names the row that stopped it.
        ASSERT_NE(target, nullptr);
        // The tap may destroy its object, after which the raw pointer must not be followed. The
        // reference is kept for the check below, which tests it before using it.
        ObjRef tapped(target);
        EXPECT_EQ(tapAndListen(target), row.tapSounds);
        // The success sound comes with the flash; "set" and plain taps have none.
        bool success =
            std::find(row.tapSounds.begin(), row.tapSounds.end(), "success") != row.tapSounds.end();
        // Checked in both directions: a "success" row must show the flash, and every other row
        // must not. This reads the panel right after the tap, before playing on gives it time to
        // go.
        EXPECT_EQ(flashShown(), success) << "the flash panel";
        // For these rows the object has to be gone within the tap's own two frames. The look is
        // checked again after playing on, which also catches an object that was made anew in the
        // meantime.
        if (row.look == A) {
            EXPECT_FALSE(tapped && tapped->activeInHierarchy()) << "gone with the tap";
        }
        // 180 frames, during which messages are dismissed and gained items sent into the bar. That
        // covers the longest waits in the table: a pause of 0.8 s before an item arrives, and a
        // deep fade to the garden.
        Texts read = playOn(3.0f);

        EXPECT_EQ(read, row.messages);
        // Only the switches named in the row are compared. A side effect on another switch goes
        // unnoticed here, so a row should name each one that matters.
        for (auto& [sw, v] : row.switches) EXPECT_EQ(gm()->CheckEvSwitch(sw), v) << eventSwitchName(sw);
        EXPECT_EQ(gm()->items, row.items);
        // The running game and the saved record are compared separately; a change made only in
        // memory would be lost on the next start, and fails here.
        EXPECT_EQ(storedItems(), row.items) << "what the store holds";
        EXPECT_EQ(areaName(area()), areaName(row.area));
        // The object is looked up again by id rather than through the old pointer, because it may
        // have been destroyed or rebuilt while playing on. The row that leaves through the window
        // says Any, as its object belongs to the view left behind.
        if (row.look != Any) {
            EXPECT_EQ(lookName(lookOf(obj(row.obj))), lookName(row.look));
        }
        if (!row.sprite.empty()) {
            EXPECT_EQ(spriteOf(obj(row.obj)), row.sprite);
        }
        if (!row.background.empty()) {
            EXPECT_EQ(background(), row.background);
        }
        for (auto& [id, look] : row.others) {
            EXPECT_EQ(lookName(lookOf(obj(id))), lookName(look)) << O::objIdName(id);
        }
        // Tells "the hand was emptied" from "the hand was left alone": powering the colour bars
        // ends with ITEM_NON, while tapping bars that already have power leaves the screwdriver
        // selected.
        if (row.selectedAfter) {
            EXPECT_EQ(itemName(inv()->nowSelectingItem()), itemName(*row.selectedAfter));
        }
        // A lock left above zero would swallow the player's later taps, so every row must end with
        // the count back at 0, including those that play a flash, a message or a fade.
        EXPECT_EQ(gsm()->_gameLock, 0) << "the scene is free again";
    }
}

// ------------------------------------------------------------ what a tap leaves for the event player

// Built field by field rather than with the game's own shorthands, so that a
// shorthand filling the wrong field shows up here.
EventContainer step(EventContainer::EVENT_ID id, int i = 0, int i2 = 0, float f = 0, std::string s = "") {
    // evPoint and evString2 stay at their defaults. Both are printed by stepTexts, so a queued
    // step that fills either of them with something else will not match.
    EventContainer e;
    e.evID = id;
    e.evInt = i;
    e.evInt2 = i2;
    e.evFloat = f;
    e.evString = std::move(s);
    return e;
}
EventContainer say(std::string s) { return step(EventContainer::EVENT_MESSAGE, 0, 0, 0, std::move(s)); }
EventContainer pause(float f) { return step(EventContainer::EVENT_WAIT, 0, 0, f); }
// Differs from deep() only in the kind of step; both carry the target area in evInt.
EventContainer cut(int area) { return step(EventContainer::EVENT_AREATRAN, area); }
EventContainer deep(int area) { return step(EventContainer::EVENT_AREATRAN_FADE_DEEP, area); }
// The switch goes in evInt and its new value in evInt2. Swapped fields would show up as exchanged
// "int" and "int2" numbers in the failure text.
EventContainer setsw(int sw, int v) { return step(EventContainer::EVENT_EVENTSWITH, sw, v); }
EventContainer gain(int item) { return step(EventContainer::EVENT_GETITEM, item); }
EventContainer drop(int item) { return step(EventContainer::EVENT_REMOVEITEM, item); }
// Takes the bare picture name, "map_14_02", as the step carries it. background() reports the
// sprite with its folder, "Images/map_14_02", so the two forms cannot be exchanged between the
// tables.
EventContainer picture(std::string bg) {
    return step(EventContainer::EVENT_CHANGE_BG, 0, 0, 0, std::move(bg));
}

// Steps are compared as text so that a failure prints each field in readable form, and so that no
// field is left out of the comparison by accident. A field added to the step type has to be added
// here to be checked.
std::vector<std::string> stepTexts(const std::vector<EventContainer>& steps) {
    std::vector<std::string> out;
    for (const EventContainer& e : steps) {
        char f[32];
        // %g prints six significant digits, so pause(0.8f) reads "0.8" on both sides; a difference
        // smaller than that is not seen. The longest float in this form takes about a dozen
        // characters, well within both buffers.
        std::snprintf(f, sizeof f, "%g", double(e.evFloat));
        char pt[64];
        std::snprintf(pt, sizeof pt, "(%g,%g)", double(e.evPoint.x), double(e.evPoint.y));
        out.push_back("kind " + std::to_string(int(e.evID)) + " int " + std::to_string(e.evInt) + " int2 " +
                      std::to_string(e.evInt2) + " float " + f + " \"" + e.evString + "\" \"" + e.evString2 +
                      "\" point " + pt);
    }
    return out;
}

struct ScriptRow {
    const char* what;
    Progress progress;
    int slot;  // selected before the taps; -1 none
    int obj;
    // The taps before the last one only bring the object into the state needed, and must leave
    // nothing in the queue.
    int taps;                           // the last one is the one looked at
    // Played only between two taps, so it has no effect with a single tap. A gap of 0 runs no
    // frame at all: the taps then follow each other directly.
    float gap;                          // seconds played between taps
    // An empty list means the tap did its whole work inside the call; the row fails if anything at
    // all was queued.
    std::vector<EventContainer> steps;  // exactly what is queued, in order
};

const std::vector<ScriptRow>& scriptRows() {
    // Most rows take one tap. The lid needs two with no frame between: the first lifts it, the
    // second queues the cut into the tank. The neighbour's handle needs six with 0.7 s between:
    // five start a roll, each gap lets it end, and the sixth queues the handle. The order of steps
    // matters as well: the bars' picture changes before the pause, while switch and item come
    // after it.
    static const std::vector<ScriptRow> table = {
        {"the lid lifted, then into the tank",
         {AREA_TOIRE, {}},
         -1,
         O::OBJ_TANKU_FUTA,
         2,
         0,
         {cut(AREA_TOIRE_TANK)}},
        {"the hole, the wrong thing",
         {AREA_A_WINDOWSIDE, {}, {ITEM_KINOBOU}},
         0,
         O::OBJ_ANA,
         1,
         0,
         {say("何かを引っかけられそうな穴だ")}},
        {"the hole, nothing in hand",
         {AREA_A_WINDOWSIDE, {}},
         -1,
         O::OBJ_ANA,
         1,
         0,
         {say("何かを引っかけられそうな穴だ")}},
        {"the window bars unscrewed",
         {AREA_WINDOW, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}},
         0,
         O::OBJ_TETSUGOUSHI_ZOOM,
         1,
         0,
         {picture("map_14_02"), pause(0.8f), setsw(EVSW_ITEM_TETUGOUSHI, GET), gain(ITEM_TETUGOUSHI)}},
        {"the needle, nothing in hand",
         {AREA_SYOKUJIMADO, {}},
         -1,
         O::OBJ_HARI,
         1,
         0,
         {say("床に何か落ちている"), say("手が届かないな")}},
        {"the needle, the string",
         {AREA_SYOKUJIMADO, {}, {ITEM_HIMO}},
         0,
         O::OBJ_HARI,
         1,
         0,
         {say("ヒモだけじゃ取れないな"), say("何か道具を組み合わせてみるか")}},
        {"the needle, broom with string",
         {AREA_SYOKUJIMADO, {}, {ITEM_HOUKI_HIMO}},
         0,
         O::OBJ_HARI,
         1,
         0,
         {say("これだけじゃ釣り上がらないな")}},
        {"the needle fished up",
         {AREA_SYOKUJIMADO, {}, {ITEM_HOUKI_HIMO_OMOCHI}},
         0,
         O::OBJ_HARI,
         1,
         0,
         {pause(0.8f), drop(ITEM_HOUKI_HIMO_OMOCHI), setsw(EVSW_ITEM_HOUKI_HIMO_OMOCHI, SET),
          setsw(EVSW_ITEM_KAGIZUME, GET), gain(ITEM_KAGIZUME)}},
        {"the neighbour's handle after five rolls",
         {AREA_SENMENDAI_B, {}},
         -1,
         O::OBJ_JYAGUCHI_B_ZOOM,
         6,
         0.7f,
         {pause(0.7f), setsw(EVSW_ITEM_JYAGUCHI, GET), gain(ITEM_JYAGUCHI)}},
        {"the second bars unscrewed",
         {AREA_GARDEN_BILLSIDE, {}, {ITEM_DRIVER}},
         0,
         O::OBJ_TETSUGOUSHI_B,
         1,
         0,
         {pause(0.8f), setsw(EVSW_ITEM_TETUGOUSHI2, GET), gain(ITEM_TETUGOUSHI)}},
        {"the standing ladder",
         {AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_HASHIGO, SET}}},
         -1,
         O::OBJ_HASHIGO,
         1,
         0,
         {say("やった、これで外に出れるぞ！"), deep(AREA_ENDING)}},
        {"the rope at the wall",
         {AREA_GARDEN_WALLSIDE, {}, {ITEM_ROPE}},
         0,
         O::OBJ_HASHIGO,
         1,
         0,
         {say("引っかけられる所が無いな")}},
        // Answered at once, with nothing left for the player.
        {"the rag", {AREA_A_WINDOWSIDE, {}}, -1, O::OBJ_ZOUKIN, 1, 0, {}},
        {"the padlock's key", {AREA_NANKINBOX, {}, {ITEM_NANKIN_KAGI}}, 0, O::OBJ_NANKIN_JYOU, 1, 0, {}},
        {"the unlocked box opened",
         {AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, SET}}},
         -1,
         O::OBJ_NANKIN_JYOU,
         1,
         0,
         {}},
    };
    return table;
}

TEST_F(ResponsesTest, EachTapQueuesExactlyItsSteps) {
    std::vector<ScriptRow> table;
    for (const WayRow& w : wayRows()) {
        Progress p = w.progress;
        p.items = {ITEM_HOUKI};
        // Every way out becomes a script row with the broom in hand, one tap and one step. The
        // television expects cut(AREA_TV), the tatami deep(AREA_B_WINDOWSIDE). The single-element
        // list also shows that a way queues nothing besides the move.
        table.push_back({"a way", p, 0, w.obj, 1, 0, {w.deep ? deep(w.to) : cut(w.to)}});
    }
    table.insert(table.end(), scriptRows().begin(), scriptRows().end());

    for (const ScriptRow& row : table) {
        SCOPED_TRACE(std::string(row.what) + " [" + O::objIdName(row.obj) + " in " + describe(row.progress) +
                     "]");
        TearDown();
        SetUp();
        enter(row.progress);
        if (row.slot >= 0) select(row.slot);
        GameObject* target = obj(row.obj);
        ASSERT_NE(target, nullptr);
        // Fetched once and used for all taps of the row, so the object has to outlive every tap
        // but the last. The lid does, as it is only hidden, and so does the turning handle.
        auto* handler = target->getComponent<EscapeObjManager>();
        // Called straight, not tapped: the event player would take the first
        // step within the tap's own frame.
        for (int t = 0; t < row.taps; ++t) {
            // No frame runs after the last tap either, so the queue is read exactly as the call
            // left it.
            if (t > 0) seconds(row.gap);
            // Whatever is found afterwards must come from the last tap alone. The tap is numbered
            // from 1 in the message.
            ASSERT_TRUE(gsm()->_eventList.empty()) << "queued before tap " << t + 1;
            handler->clickEscapeObj();
        }
        EXPECT_EQ(stepTexts(gsm()->_eventList), stepTexts(row.steps));
    }
}

TEST_F(ResponsesTest, ATapIsSwallowedWhileTheSceneIsLockedAndByObjectsWithoutAnAnswer) {
    // The broom answers at once and the television is a way out: either would
    // show a tap that got through.
    for (int lock = 0; lock < 2; ++lock) {
        SCOPED_TRACE(lock == 0 ? "scene lock" : "event lock");
        TearDown();
        SetUp();
        enter({AREA_A_WINDOWSIDE, {}});
        // A reference into the live scene manager, so the same name later releases the lock again.
        // It is valid only until the next TearDown destroys the engine.
        int& held = lock == 0 ? gsm()->_gameLock : gsm()->_eventLock;
        held = 1;
        eng->audio().mark();
        // The handlers are called directly, so the refusal must come from the handler itself and
        // not from something that keeps the pointer from reaching the object.
        for (int id : {int(O::OBJ_HOUKI), int(O::OBJ_TV)})
            obj(id)->getComponent<EscapeObjManager>()->clickEscapeObj();
        EXPECT_EQ(sounds(), Sounds{});
        // No frame has run since the calls, so an empty queue means nothing was added, not that
        // the event player had already taken it.
        EXPECT_TRUE(gsm()->_eventList.empty());
        EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_HOUKI), NON);
        EXPECT_TRUE(gm()->items.empty());
        ASSERT_NE(obj(O::OBJ_HOUKI), nullptr);
        // Nothing else stood in the way.
        held = 0;
        // The counter-check: the same call on the same object takes the broom once the lock is 0.
        // Without it, the test would also pass if the handler did nothing at all. No engine step
        // runs in between, so the switch has to change within the call.
        obj(O::OBJ_HOUKI)->getComponent<EscapeObjManager>()->clickEscapeObj();
        EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_HOUKI), GET);
    }

    // Tappable, but the taps belong to the pieces or to nothing. Called
    // straight: in the cell the faucet lies inside the washbasin's tap area,
    // and on the devices the pieces sit on top.
    struct Silent {
        Progress progress;
        int obj;
    };
    // Each row holds the dry rag, so that an object which wrongly took an item, or emptied the
    // hand, would be noticed.
    const Silent silent[] = {
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_JYAGUCHI, SET}}, {ITEM_ZOUKIN}}, O::OBJ_JYAGUCHI},
        {{AREA_GIMIC_4POLL, {}, {ITEM_ZOUKIN}}, O::OBJ_GIMIC4_HIKIDASHI},
        {{AREA_GIMIC_16BUTTON, {{EVSW_ITEM_VIDEOTAPE, SET}}, {ITEM_ZOUKIN}}, O::OBJ_GIMIC16_ZOOM},
    };
    for (const Silent& row : silent) {
        SCOPED_TRACE(O::objIdName(row.obj));
        TearDown();
        SetUp();
        enter(row.progress);
        select(0);
        // A copy of the full switch list, not a few chosen entries: these taps must leave every
        // switch as it was.
        std::vector<int> switches = gm()->eventSwitch;
        std::string before = background();
        eng->audio().mark();
        ASSERT_NE(obj(row.obj), nullptr);
        obj(row.obj)->getComponent<EscapeObjManager>()->clickEscapeObj();
        // Asked before playing on, since the event player would empty the queue and hide a step
        // that had been added.
        EXPECT_TRUE(gsm()->_eventList.empty());
        playOn(1);
        EXPECT_EQ(sounds(), Sounds{});
        EXPECT_EQ(areaName(area()), areaName(row.progress.area));
        EXPECT_EQ(background(), before);
        EXPECT_EQ(gm()->eventSwitch, switches);
        EXPECT_EQ(gm()->items, row.progress.items);
        EXPECT_EQ(itemName(inv()->nowSelectingItem()), itemName(ITEM_ZOUKIN));
    }
}

// ------------------------------------------------------------ over several taps

TEST_F(ResponsesTest, TheRagIsTakenOnceAndItsNailStaysBare) {
    enter({AREA_A_WINDOWSIDE, {}});
    tap(obj(O::OBJ_ZOUKIN));
    // Long enough for the gained rag to be sent into the bar; the second tap then meets a free
    // scene and is silent because the rag is gone, not because of a lock.
    playOn(2);
    EXPECT_EQ(tapAndListen(obj(O::OBJ_ZOUKIN)), Sounds{});
    playOn(1);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_ZOUKIN});
    // Moves straight to another view and back, without tapping a way. The objects of the view are
    // set up again on return, so the bare nail checked below has to follow from the saved switch
    // and not from the earlier tap.
    gsm()->transitionArea(AREA_A_DOORSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_A_WINDOWSIDE);
    playOn(0.5f);
    EXPECT_EQ(spriteOf(obj(O::OBJ_ZOUKIN)), "Images/map_01_02");
}

TEST_F(ResponsesTest, TheLidIsBackOnWithEveryVisit) {
    enter({AREA_TOIRE, {}});
    // The second round repeats the first after a trip into the tank, which shows that the lifted
    // state lasts for one visit and is not part of the progress.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        GameObject* lid = obj(O::OBJ_TANKU_FUTA);
        ASSERT_NE(lid, nullptr);
        EXPECT_TRUE(drawn(lid));
        EXPECT_EQ(tapAndListen(lid), Sounds{"open"});
        EXPECT_FALSE(drawn(lid));
        EXPECT_EQ(area(), AREA_TOIRE);
        playOn(0.5f);
        // The same object as before, now not drawn but still live, answers the second tap with the
        // move. Hiding the lid by making it inactive would break this.
        EXPECT_EQ(tapAndListen(lid), Sounds{"move"});
        playOn(0.5f);
        EXPECT_EQ(area(), AREA_TOIRE_TANK);
        gsm()->transitionArea(AREA_TOIRE);
        playOn(0.5f);
    }
}

TEST_F(ResponsesTest, TheFutonHidesTheStickOnlyOnce) {
    enter({AREA_HUTON, {}});
    tap(obj(O::OBJ_FUTON_ZOOM));
    // Gives the view two frames to bring up the stick. It must exist before the next line taps it,
    // hence the fatal check.
    frames(2);
    ASSERT_NE(obj(O::OBJ_KINOBOU), nullptr);
    EXPECT_EQ(tapAndListen(obj(O::OBJ_KINOBOU)), Sounds{"getItem"});
    playOn(2);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_KINOBOU), GET);
    EXPECT_EQ(obj(O::OBJ_KINOBOU), nullptr);

    // Next visit: whole again; turned back it shows nothing under it.
    gsm()->transitionArea(AREA_A_WINDOWSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_HUTON);
    playOn(0.5f);
    EXPECT_EQ(background(), "Images/map_09_01");
    ASSERT_NE(obj(O::OBJ_FUTON_ZOOM), nullptr);
    tap(obj(O::OBJ_FUTON_ZOOM));
    playOn(0.5f);
    EXPECT_EQ(background(), "Images/map_09_02");
    // The stick's switch stands at GET here, whereas the row in the table starts from SET. Between
    // them they show that either value keeps the stick from coming back.
    EXPECT_EQ(obj(O::OBJ_KINOBOU), nullptr);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_KINOBOU});
}

TEST_F(ResponsesTest, TheCellsFaucetRollsOnceARollAndRunsTheWaterOnceAVisit) {
    enter({AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, SET}, {EVSW_ITEM_ZOUKIN, GET}}, {ITEM_ZOUKIN}});
    GameObject* faucet = obj(O::OBJ_JYAGUCHI_ZOOM);
    ASSERT_NE(faucet, nullptr);
    EXPECT_EQ(tapAndListen(faucet), Sounds{"jyaguchi"});
    EXPECT_EQ(count(O::OBJ_WATOR), 1);

    // While it turns: refused, only the log knows.
    log::clear();
    EXPECT_EQ(tapAndListen(faucet), Sounds{});
    // The log was cleared just before the tap, so this line can only come from the refused one.
    // The whole line has to be "lock2"; a longer text containing it would not match.
    EXPECT_NE(std::find(log::lines().begin(), log::lines().end(), "lock2"), log::lines().end());

    // Once the roll has ended it turns again, and the water is not doubled.
    seconds(0.7f);
    // 0.7 s is 42 frames. The animator is back in its resting state by then, which is what lets
    // the next tap through.
    EXPECT_EQ(faucet->getComponent<Animator>()->currentState(), "Idle");
    EXPECT_EQ(tapAndListen(faucet), Sounds{"jyaguchi"});
    seconds(0.7f);
    EXPECT_EQ(count(O::OBJ_WATOR), 1);

    // The dry rag in the water: wet, with a flash but no success sound.
    select(0);
    // The water is the object that answers here, not the faucet. This case has no row in the table
    // because the table ties the flash to the "success" sound, and here the flash comes with
    // "getItem".
    EXPECT_EQ(tapAndListen(obj(O::OBJ_WATOR)), Sounds{"getItem"});
    EXPECT_TRUE(flashShown());
    playOn(2);
    // The dry rag is spent and the wet one gained, each with its own switch, and the list holds a
    // single entry: the rag is replaced, not joined by a second one.
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_ZOUKIN), SET);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_ZOUKIN_WET), GET);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_ZOUKIN_WET});

    // Next visit the water is off until the handle is turned again.
    gsm()->transitionArea(AREA_A_WINDOWSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_SENMENDAI_A);
    playOn(0.5f);
    EXPECT_EQ(count(O::OBJ_WATOR), 0);
    tap(obj(O::OBJ_JYAGUCHI_ZOOM));
    // The water is there as soon as the two frames of the tap are over; it does not wait for the
    // roll to end.
    EXPECT_EQ(count(O::OBJ_WATOR), 1);
}

TEST_F(ResponsesTest, TheNeighboursHandleComesOffAfterFiveWholeRolls) {
    enter({AREA_SENMENDAI_B, {}});
    // Four rolls, each tapped at again while it turns; then the view is left.
    for (int roll = 0; roll < 4; ++roll) {
        EXPECT_EQ(tapAndListen(obj(O::OBJ_JYAGUCHI_B_ZOOM)), Sounds{"jyaguchi"}) << roll;
        // This tap falls inside the roll just started and must neither sound nor count. Four rolls
        // take eight taps here; if refused taps counted as well, the handle would come off before
        // the view is left.
        EXPECT_EQ(tapAndListen(obj(O::OBJ_JYAGUCHI_B_ZOOM)), Sounds{}) << roll;
        seconds(0.7f);
    }
    gsm()->transitionArea(AREA_B_WINDOWSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_SENMENDAI_B);
    playOn(0.5f);

    // The count starts again: five more rolls, and the tap after the fifth
    // (still turning) takes the handle.
    for (int roll = 0; roll < 5; ++roll) {
        EXPECT_EQ(tapAndListen(obj(O::OBJ_JYAGUCHI_B_ZOOM)), Sounds{"jyaguchi"}) << roll;
        // The wait is left out after the fifth roll, so the next tap arrives while the handle is
        // still turning. Earlier such a tap was refused; with five rolls counted it takes the
        // handle. The queue test covers the other case, a sixth tap after the roll has ended.
        if (roll < 4) seconds(0.7f);
    }
    EXPECT_EQ(tapAndListen(obj(O::OBJ_JYAGUCHI_B_ZOOM)), Sounds{"success"});
    EXPECT_EQ(obj(O::OBJ_JYAGUCHI_B_ZOOM), nullptr);
    // The pause of 0.7 s is 42 frames. Thirty frames fall short of it and 18 more make 48, so the
    // handle must arrive between the two checks. seconds() is used because playOn would also
    // handle the gained item.
    seconds(0.5f);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_JYAGUCHI), NON) << "not before 0.7 s";
    seconds(0.3f);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_JYAGUCHI), GET);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_JYAGUCHI});
    playOn(2);

    // Gone for good.
    gsm()->transitionArea(AREA_B_WINDOWSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_SENMENDAI_B);
    playOn(0.5f);
    EXPECT_EQ(obj(O::OBJ_JYAGUCHI_B_ZOOM), nullptr);
}

TEST_F(ResponsesTest, TheWindowBarsComeOutAndThenTheWindowLeadsOut) {
    enter({AREA_WINDOW, {{EVSW_ITEM_DRIVER, GET}}, {ITEM_DRIVER}});
    select(0);
    tap(obj(O::OBJ_TETSUGOUSHI_ZOOM));
    // One frame beyond the tap is allowed for the event player to take the picture step, which
    // stands first in the queue.
    frames(1);
    EXPECT_EQ(background(), "Images/map_14_02") << "the picture changes at once";
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_DRIVER});
    seconds(0.5f);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_DRIVER}) << "the bars come 0.8 s later";
    // The pause is 48 frames. About 32 have passed at the check before this line, and 24 more
    // bring it to about 56, so the bars arrive in between.
    seconds(0.4f);
    EXPECT_EQ(gm()->items, (std::vector<int>{ITEM_DRIVER, ITEM_TETUGOUSHI}));
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_TETUGOUSHI), GET);
    playOn(2);

    // From now on any tap on the window goes out; the screwdriver is still in hand.
    ASSERT_EQ(inv()->nowSelectingItem(), ITEM_DRIVER);
    EXPECT_EQ(tapAndListen(obj(O::OBJ_TETSUGOUSHI_ZOOM)), Sounds{"move"});
    playOn(2.5f);
    EXPECT_EQ(area(), AREA_GARDEN_WALLSIDE);
    EXPECT_EQ(inv()->nowSelectingItem(), ITEM_NON) << "a deep fade empties the hand";
}

TEST_F(ResponsesTest, TheBoxOpensOnEveryVisitButHoldsOneRope) {
    enter({AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, GET}}, {ITEM_NANKIN_KAGI}});
    select(0);
    EXPECT_EQ(tapAndListen(obj(O::OBJ_NANKIN_JYOU)), Sounds{"success"});
    // Read right after the tap, without playing on: the key is used up within the tap and not by a
    // queued step.
    EXPECT_TRUE(gm()->items.empty());

    EXPECT_EQ(tapAndListen(obj(O::OBJ_NANKIN_JYOU)), Sounds{"open"});
    EXPECT_EQ(background(), "Images/map_19_03");
    // The scene is shut until the rope has come, 0.5 s after the lid.
    EXPECT_GT(gsm()->_gameLock, 0);
    // The way back down is shut as well, so the player cannot leave the view between the lid
    // opening and the rope arriving.
    EXPECT_FALSE(gsm()->moveDownButtonObj->getComponent<Button>()->interactable);
    EXPECT_EQ(tapAndListen(obj(O::OBJ_NANKIN_JYOU)), Sounds{});
    // The rope is due after 0.5 s, or 30 frames. The swallowed tap took two frames and this wait
    // adds 21, which stays below 30; the 9 frames of the next wait pass it.
    seconds(0.35f);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_ROPE), NON);
    seconds(0.15f);
    EXPECT_EQ(gm()->CheckEvSwitch(EVSW_ITEM_ROPE), GET);
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_ROPE});
    playOn(2);
    EXPECT_EQ(gsm()->_gameLock, 0);
    EXPECT_TRUE(gsm()->moveDownButtonObj->getComponent<Button>()->interactable);
    // The lock is back at 0 here, so the silence comes from the box itself, which opens once a
    // visit.
    EXPECT_EQ(tapAndListen(obj(O::OBJ_NANKIN_JYOU)), Sounds{}) << "already open on this visit";

    gsm()->transitionArea(AREA_B_WINDOWSIDE);
    playOn(0.5f);
    gsm()->transitionArea(AREA_NANKINBOX);
    playOn(0.5f);
    EXPECT_EQ(background(), "Images/map_19_01") << "shut again";
    // No key is needed this time: its switch stayed at SET. The lid opens again, but the list
    // below still holds a single rope, because the rope's own switch is past NON.
    EXPECT_EQ(tapAndListen(obj(O::OBJ_NANKIN_JYOU)), Sounds{"open"});
    playOn(1.5f);
    EXPECT_EQ(background(), "Images/map_19_03");
    EXPECT_EQ(gm()->items, std::vector<int>{ITEM_ROPE});
}

TEST_F(ResponsesTest, TheStandingLadderLeadsToTheEnding) {
    enter({AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_HASHIGO, GET}}, {ITEM_HASHIGO}});
    select(0);
    tap(obj(O::OBJ_HASHIGO));
    playOn(0.5f);
    // Fatal, since the second tap means something else if the ladder is not standing: only the
    // standing one queues the message and the way to the ending.
    ASSERT_TRUE(drawn(obj(O::OBJ_HASHIGO)));

    tap(obj(O::OBJ_HASHIGO));
    // The message first; the fade waits until it has been read.
    TextController* tc = bar();
    // Steps by hand because playOn would dismiss the message at once, and the wait is what is
    // being tested. The limit of 120 frames, two seconds, turns a message that never comes into a
    // failed check instead of an endless loop.
    for (int f = 0; f < 120 && !(gsm()->messageShown() && tc->mode() == 1); ++f) eng->step();
    ASSERT_TRUE(gsm()->messageShown());
    EXPECT_EQ(tc->currentText(), "やった、これで外に出れるぞ！");
    // One second with the message left unread: the move queued behind it must not start by itself.
    seconds(1);
    EXPECT_EQ(area(), AREA_GARDEN_WALLSIDE);
    tc->pushTriget();
    // 90 frames are enough for the deep fade to reach its swap; the view's own object is then
    // looked up to show that the ending has really been built and not only named.
    seconds(1.5f);
    EXPECT_EQ(area(), AREA_ENDING);
    EXPECT_NE(obj(O::OBJ_ENDING), nullptr);
}

}  // namespace
}  // namespace kel::testing
