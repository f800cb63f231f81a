// What every view shows for the progress it is entered with: each escape
// object stays as its template made it, stays as an invisible hotspot, or
// is gone; some change their sprite or the view's background.
#include "objects/ObjectsTestSupport.h"

#include "scene/SceneData.h"

namespace kel::testing {
namespace {

using O = EscapeObjManager;

enum class Look { Shown, Hidden, Absent };

struct Expect {
    int id;
    Look look;
    std::string sprite = "";  // checked when given
};

struct Row {
    Progress progress;
    std::vector<Expect> expect;
    std::string background = "";  // checked when given
};

std::string lookName(Look l) { return l == Look::Shown ? "shown" : l == Look::Hidden ? "hidden" : "absent"; }

constexpr Look S = Look::Shown, H = Look::Hidden, A = Look::Absent;

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // The cell, window side: a fresh game (opening already seen).
        {{AREA_A_WINDOWSIDE, {}},
         {{O::OBJ_ZOUKIN, S, "Images/map_01_13"},
          {O::OBJ_HOUKI, S},
          {O::OBJ_SYOKUJI, H},
          {O::OBJ_JYAGUCHI, H},
          {O::OBJ_TETSUGOUSHI, S},
          {O::OBJ_TATAMI, A},
          {O::OBJ_TV, S},
          {O::OBJ_TANA, S},
          {O::OBJ_TOIRE, S},
          {O::OBJ_FUTON, S},
          {O::OBJ_GO_SENMENA, S},
          {O::OBJ_ANA, S},
          {O::OBJ_OPENING, A}},
         "Images/map_01_01"},
        // ... and far into the game.
        {{AREA_A_WINDOWSIDE,
          {{EVSW_ITEM_ZOUKIN, SET},
           {EVSW_ITEM_HOUKI, SET},
           {EVSW_ITEM_SYOKUJI, SET},
           {EVSW_ITEM_JYAGUCHI, SET},
           {EVSW_ITEM_TETUGOUSHI, GET},
           {EVSW_ITEM_TATAMI_KAGI, SET}}},
         {{O::OBJ_ZOUKIN, S, "Images/map_01_02"},
          {O::OBJ_HOUKI, A},
          {O::OBJ_SYOKUJI, S, "Images/map_01_11"},
          {O::OBJ_JYAGUCHI, S},
          {O::OBJ_TETSUGOUSHI, H},
          {O::OBJ_TATAMI, S},
          {O::OBJ_ANA, A}}},
        // Taken but not yet used: the rag place is bare, the meal's rice cake gone,
        // the handle not yet on the faucet, the hook not yet used.
        {{AREA_A_WINDOWSIDE,
          {{EVSW_ITEM_ZOUKIN, GET},
           {EVSW_ITEM_SYOKUJI, SET},
           {EVSW_ITEM_OMOCHI, GET},
           {EVSW_ITEM_JYAGUCHI, GET},
           {EVSW_ITEM_TATAMI_KAGI, GET}}},
         {{O::OBJ_ZOUKIN, S, "Images/map_01_02"},
          {O::OBJ_SYOKUJI, S, "Images/map_01_07"},
          {O::OBJ_JYAGUCHI, H},
          {O::OBJ_TATAMI, A},
          {O::OBJ_ANA, S}}},
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_SYOKUJI, GET}}}, {{O::OBJ_SYOKUJI, H}}},

        // The cell, door side; the meal hatch shows the tray only while lunch waits.
        {{AREA_A_DOORSIDE, {}},
         {{O::OBJ_YOGORE, S}, {O::OBJ_SHOKUJIGUCHI, H}, {O::OBJ_NOTE, S}},
         "Images/map_02_01"},
        {{AREA_A_DOORSIDE, {{EVSW_LANCH_TIME, ON}, {EVSW_ITEM_ZOUKIN_WET, GET}}},
         {{O::OBJ_SHOKUJIGUCHI, S}, {O::OBJ_YOGORE, S}}},
        {{AREA_A_DOORSIDE, {{EVSW_LANCH_TIME, ON}, {EVSW_ITEM_SYOKUJI, GET}, {EVSW_ITEM_ZOUKIN_WET, SET}}},
         {{O::OBJ_SHOKUJIGUCHI, H}, {O::OBJ_YOGORE, H}}},

        {{AREA_GOMIHAKO, {}}, {{O::OBJ_TUMAYOUJI, S}}},
        {{AREA_GOMIHAKO, {{EVSW_ITEM_TSUMAYOUJI, GET}}}, {{O::OBJ_TUMAYOUJI, A}}},

        // The wall shows its stain until the wet rag has been used on it.
        {{AREA_YOGOREKABE, {}}, {{O::OBJ_YOGORE_ZOOM, S}}, "Images/map_04_02"},
        {{AREA_YOGOREKABE, {{EVSW_ITEM_ZOUKIN_WET, GET}}}, {{O::OBJ_YOGORE_ZOOM, S}}, "Images/map_04_02"},
        {{AREA_YOGOREKABE, {{EVSW_ITEM_ZOUKIN_WET, SET}}}, {{O::OBJ_YOGORE_ZOOM, S}}, "Images/map_04_01"},

        // The meal waits at the hatch only at lunch time proper (ON, not any value).
        {{AREA_SYOKUJIMADO, {}}, {{O::OBJ_HARI, S}, {O::OBJ_SYOKUJI_ZOOM, A}}},
        {{AREA_SYOKUJIMADO, {{EVSW_LANCH_TIME, ON}}}, {{O::OBJ_SYOKUJI_ZOOM, S}}},
        {{AREA_SYOKUJIMADO, {{EVSW_LANCH_TIME, GET}}}, {{O::OBJ_SYOKUJI_ZOOM, A}}},
        {{AREA_SYOKUJIMADO, {{EVSW_LANCH_TIME, ON}, {EVSW_ITEM_SYOKUJI, GET}, {EVSW_ITEM_KAGIZUME, GET}}},
         {{O::OBJ_SYOKUJI_ZOOM, A}, {O::OBJ_HARI, A}}},

        // The desk: an invisible place until the meal is set, then the meal
        // with whatever of it has not been taken.
        {{AREA_DESK, {}}, {{O::OBJ_SYOKUJI_DESK, H}, {O::OBJ_OMOCHI, A}, {O::OBJ_OHASHI, A}}},
        {{AREA_DESK, {{EVSW_ITEM_SYOKUJI, GET}}},
         {{O::OBJ_SYOKUJI_DESK, H}, {O::OBJ_OMOCHI, A}, {O::OBJ_OHASHI, A}}},
        {{AREA_DESK, {{EVSW_ITEM_SYOKUJI, SET}}},
         {{O::OBJ_SYOKUJI_DESK, S}, {O::OBJ_OMOCHI, S}, {O::OBJ_OHASHI, S}}},
        {{AREA_DESK, {{EVSW_ITEM_SYOKUJI, SET}, {EVSW_ITEM_OMOCHI, GET}}},
         {{O::OBJ_SYOKUJI_DESK, S}, {O::OBJ_OMOCHI, A}, {O::OBJ_OHASHI, S}}},
        {{AREA_DESK, {{EVSW_ITEM_SYOKUJI, SET}, {EVSW_ITEM_OMOCHI, SET}, {EVSW_ITEM_OHASHI, SET}}},
         {{O::OBJ_SYOKUJI_DESK, S}, {O::OBJ_OMOCHI, A}, {O::OBJ_OHASHI, A}}},

        {{AREA_NOTE, {}}, {{O::OBJ_NOTE_ZOOM, S}}},
        {{AREA_TV, {{EVSW_ITEM_VIDEOTAPE, GET}}}, {{O::OBJ_TV_ZOOM, H}}},
        {{AREA_TV, {{EVSW_ITEM_VIDEOTAPE, SET}}}, {{O::OBJ_TV_ZOOM, S}}},
        // The stick is made by turning the futon back, never by set-up.
        {{AREA_HUTON, {}}, {{O::OBJ_FUTON_ZOOM, S}, {O::OBJ_KINOBOU, A}}, "Images/map_09_01"},
        {{AREA_SENMENDAI_A, {}}, {{O::OBJ_JYAGUCHI_ZOOM, H}, {O::OBJ_WATOR, A}}, "Images/map_10_01"},
        {{AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, GET}}}, {{O::OBJ_JYAGUCHI_ZOOM, H}}},
        {{AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, SET}}}, {{O::OBJ_JYAGUCHI_ZOOM, S}}},
        {{AREA_TOIRE, {}}, {{O::OBJ_TANKU_FUTA, S}}},
        {{AREA_TOIRE_TANK, {}}, {{O::OBJ_HIMO, S}}},
        {{AREA_TOIRE_TANK, {{EVSW_ITEM_HIMO, SET}}}, {{O::OBJ_HIMO, A}}},
        {{AREA_TANA, {}}, {}, "Images/map_13_01"},
        {{AREA_WINDOW, {}}, {{O::OBJ_TETSUGOUSHI_ZOOM, S}}, "Images/map_14_01"},
        {{AREA_WINDOW, {{EVSW_ITEM_TETUGOUSHI, GET}}}, {{O::OBJ_TETSUGOUSHI_ZOOM, S}}, "Images/map_14_02"},

        // The neighbour cell.
        {{AREA_B_WINDOWSIDE, {}},
         {{O::OBJ_JYAGUCHI_B, S},
          {O::OBJ_B_TANA, S},
          {O::OBJ_ANA_B, S},
          {O::OBJ_NANKINBOX, S},
          {O::OBJ_GIMIC16, S},
          {O::OBJ_GIMIC_BAR, S}}},
        {{AREA_B_WINDOWSIDE, {{EVSW_ITEM_JYAGUCHI, GET}, {EVSW_ITEM_NANKIN_KAGI, GET}}},
         {{O::OBJ_JYAGUCHI_B, H}, {O::OBJ_NANKINBOX, S}}},
        {{AREA_B_WINDOWSIDE, {{EVSW_ITEM_JYAGUCHI, SET}, {EVSW_ITEM_NANKIN_KAGI, SET}}},
         {{O::OBJ_JYAGUCHI_B, H}, {O::OBJ_NANKINBOX, H}}},
        {{AREA_GIMIC_4POLL, {}}, {{O::OBJ_GIMIC4_HIKIDASHI, S, "Images/map_16_09"}}},
        {{AREA_GIMIC_16BUTTON, {{EVSW_ITEM_VIDEOTAPE, SET}}}, {{O::OBJ_GIMIC16_ZOOM, H}}},
        {{AREA_GIMIC_16BUTTON, {{EVSW_ITEM_NANKIN_KAGI, GET}}}, {{O::OBJ_GIMIC16_ZOOM, S}}},
        // The colour-bar hatch: dark, powered, opened (whatever the power says).
        {{AREA_GIMIC_COLORBAR, {}}, {{O::OBJ_GIMIC_BAR_ZOOM, H}}},
        {{AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, SET}}}, {{O::OBJ_GIMIC_BAR_ZOOM, H}}},
        {{AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}}},
         {{O::OBJ_GIMIC_BAR_ZOOM, S, "Images/map_18_03"}}},
        {{AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}, {EVSW_ITEM_VIDEOTAPE, GET}}},
         {{O::OBJ_GIMIC_BAR_ZOOM, S, "Images/map_18_02"}}},
        {{AREA_GIMIC_COLORBAR, {{EVSW_ITEM_VIDEOTAPE, SET}}},
         {{O::OBJ_GIMIC_BAR_ZOOM, S, "Images/map_18_02"}}},
        {{AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, GET}}}, {{O::OBJ_NANKIN_JYOU, S}}},
        {{AREA_NANKINBOX, {{EVSW_ITEM_NANKIN_KAGI, SET}}}, {{O::OBJ_NANKIN_JYOU, H}}, "Images/map_19_01"},
        {{AREA_B_DOORSIDE, {}},
         {{O::OBJ_TSUKUE, S, "Images/map_22_09"}, {O::OBJ_GOMIHAKO, S}, {O::OBJ_ENPITSU, S}}},
        {{AREA_B_DOORSIDE, {{EVSW_ITEM_DESK_FOOT, GET}, {EVSW_ITEM_ENPITSU, SET}}},
         {{O::OBJ_TSUKUE, S, "Images/map_15_05"}, {O::OBJ_ENPITSU, A}}},
        {{AREA_SENMENDAI_B, {}}, {{O::OBJ_JYAGUCHI_B_ZOOM, S}}},
        {{AREA_SENMENDAI_B, {{EVSW_ITEM_JYAGUCHI, GET}}}, {{O::OBJ_JYAGUCHI_B_ZOOM, A}}},

        // The garden.
        {{AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_HASHIGO, GET}}}, {{O::OBJ_HASHIGO, H}}},
        {{AREA_GARDEN_WALLSIDE, {{EVSW_ITEM_HASHIGO, SET}}}, {{O::OBJ_HASHIGO, S}}},
        {{AREA_GARDEN_BILLSIDE, {}}, {{O::OBJ_SOTOMADO, S}, {O::OBJ_TETSUGOUSHI_B, S}}},
        {{AREA_GARDEN_BILLSIDE, {{EVSW_ITEM_TETUGOUSHI2, GET}}},
         {{O::OBJ_SOTOMADO, S}, {O::OBJ_TETSUGOUSHI_B, A}}},
    };
    return table;
}

TEST_F(EscapeObjectsTest, EveryViewShowsWhatTheProgressImplies) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(describe(row.progress));
        TearDown();
        SetUp();
        enter(row.progress);
        GameSceneManager* g = gsm();
        ASSERT_NE(g, nullptr);
        for (const Expect& e : row.expect) {
            SCOPED_TRACE(O::objIdName(e.id) + " " + lookName(e.look));
            GameObject* o = obj(e.id);
            if (e.look == Look::Absent) {
                EXPECT_EQ(o, nullptr);
                continue;
            }
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(drawn(o), e.look == Look::Shown);
            if (!e.sprite.empty()) {
                EXPECT_EQ(spriteOf(o), e.sprite);
            }
            // Hidden or not, it stays a tap area, and the view's next change removes it.
            auto* col = o->getComponent<BoxCollider2D>();
            if (col && e.id != O::OBJ_JYAGUCHI) {
                EXPECT_TRUE(col->enabled);
            }
            int listed = 0;
            for (auto& r : g->_objectList) listed += r.get() == o;
            EXPECT_EQ(listed, 1);
        }
        if (!row.background.empty()) {
            EXPECT_EQ(background(), row.background);
        }
    }
}

// The objects a tap makes later (the stick under the futon, the running
// water, the turned tatami) set themselves up by the same rules when made.
TEST_F(EscapeObjectsTest, ObjectsMadeLaterSetThemselvesUpToo) {
    struct Case {
        Progress progress;
        const char* templ;
        int id;
        Look look;
    };
    const std::vector<Case> cases = {
        {{AREA_HUTON, {}}, "kinobouPf", O::OBJ_KINOBOU, S},
        {{AREA_HUTON, {{EVSW_ITEM_KINOBOU, GET}}}, "kinobouPf", O::OBJ_KINOBOU, A},
        {{AREA_SENMENDAI_A, {{EVSW_ITEM_JYAGUCHI, SET}}}, "watorPf", O::OBJ_WATOR, S},
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_TATAMI_KAGI, GET}}}, "tatamiPf", O::OBJ_TATAMI, A},
        {{AREA_A_WINDOWSIDE, {{EVSW_ITEM_TATAMI_KAGI, SET}}}, "tatamiPf", O::OBJ_TATAMI, S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.progress) + " " + c.templ);
        TearDown();
        SetUp();
        enter(c.progress);
        // The view's own set may hold one already; make a fresh one and watch it.
        ObjRef made(gsm()->makeEventObj(c.templ));
        ASSERT_TRUE(made);
        frames(1);
        if (c.look == A) {
            EXPECT_FALSE(made && made->activeInHierarchy());
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(int(made->getComponent<EscapeObjManager>()->_objId), c.id);
        EXPECT_TRUE(drawn(made.get()));
    }
}

TEST_F(EscapeObjectsTest, EveryTemplateLoadsCleanly) {
    // Every view's set, plus the templates made later by taps, read without
    // a single complaint about a file, a component or a field.
    enter({AREA_TANA, {}});
    for (int area = AREA_A_TUTRIALROOM; area <= AREA_ENDING; ++area)
        for (const std::string& name : areaTemplates(area)) {
            SCOPED_TRACE(name);
            log::clear();
            EXPECT_NE(gsm()->makeEventObj(name), nullptr);
            for (auto& l : log::lines()) ADD_FAILURE() << l;
        }
    for (const char* name : {"mochiPf", "ohashiPf", "kinobouPf", "watorPf", "tatamiPf"}) {
        SCOPED_TRACE(name);
        log::clear();
        EXPECT_NE(gsm()->makeEventObj(name), nullptr);
        for (auto& l : log::lines()) ADD_FAILURE() << l;
    }
    log::clear();
    frames(2);  // and their set-up has nothing to complain about either
    for (auto& l : log::lines()) ADD_FAILURE() << l;
}

TEST_F(EscapeObjectsTest, ANewGamePlaysTheOpeningOnceAndAContinuedOneNever) {
    enterBeforeThePlayer({AREA_A_WINDOWSIDE, {}, {}, /*tutorial*/ 0});
    ASSERT_NE(gsm(), nullptr);
    const std::vector<EventContainer>& queued = gsm()->_eventList;
    using Ev = EventContainer;
    // The opening script as the scene data gives it (its texts and timings
    // are played through in objects_opening.drive), ending in the tutorial.
    const std::vector<EventContainer> opening = openingScript();
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening.back().evID, Ev::EVENT_TYUTRIAL);
    ASSERT_EQ(queued.size(), opening.size());
    for (size_t i = 0; i < opening.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i].evID, opening[i].evID);
        EXPECT_FLOAT_EQ(queued[i].evFloat, opening[i].evFloat);
        EXPECT_EQ(queued[i].evString, opening[i].evString);
    }
    // Seen from now on, but only in memory until the next save.
    EXPECT_EQ(gm()->tyutorialFlg, 1);
    EXPECT_EQ(store->loadInt("NEWGAME_FLG").value_or(-1), 0);
    frames(1);
    EXPECT_EQ(obj(O::OBJ_OPENING), nullptr);

    // Leaving and coming back (a cut writes the record) plays nothing more.
    // The opening cut short: a script's changes land when it ends.
    gsm()->_eventList.assign(1, Ev::make(Ev::EVENT_NON));
    seconds(2);
    gsm()->transitionArea(AREA_A_DOORSIDE);
    EXPECT_EQ(store->loadInt("NEWGAME_FLG").value_or(-1), 1);
    seconds(0.5f);
    gsm()->transitionArea(AREA_A_WINDOWSIDE);
    frames(3);
    EXPECT_TRUE(gsm()->_eventList.empty());
    EXPECT_EQ(obj(O::OBJ_OPENING), nullptr);

    // A continued game on a fresh start does not play it either.
    TearDown();
    SetUp();
    enterBeforeThePlayer({AREA_A_WINDOWSIDE, {}, {}, /*tutorial*/ 1});
    EXPECT_TRUE(gsm()->_eventList.empty());
    frames(1);
    EXPECT_EQ(obj(O::OBJ_OPENING), nullptr);
}

TEST_F(EscapeObjectsTest, TheEndingViewQueuesTheEndingAndStaysUnseen) {
    enterBeforeThePlayer({AREA_ENDING, {{EVSW_ITEM_HASHIGO, SET}}, {ITEM_DRIVER}});
    GameObject* ending = obj(O::OBJ_ENDING);
    ASSERT_NE(ending, nullptr);
    EXPECT_FALSE(drawn(ending));
    const auto& q = gsm()->_eventList;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].evID, EventContainer::EVENT_ENDING_BEFORE);
    EXPECT_EQ(q[1].evID, EventContainer::EVENT_WAIT);
    EXPECT_FLOAT_EQ(q[1].evFloat, 2.5f);
    EXPECT_EQ(q[2].evID, EventContainer::EVENT_ENDING);
}

TEST_F(EscapeObjectsTest, TemplatesCannotSetTheObjectsOwnState) {
    enter({AREA_TANA, {}});
    log::clear();
    for (const char* field : {"touchEnable", "eventSwitch1", "eventSwitch2", "gameMain", "itemPanel"}) {
        SCOPED_TRACE(field);
        Json data = {{"name", "probe"},
                     {"components", {{{"type", "EscapeObjManager"}, {"_objId", 1}, {field, 0}}}}};
        EXPECT_EQ(eng->world().instantiateJson(data, "probe.json", nullptr, nullptr, "probe"), nullptr);
    }
    // The two public ones are read.
    Json ok = {{"name", "probe"},
               {"components", {{{"type", "EscapeObjManager"}, {"_objId", 45}, {"items_bk", {1, 2}}}}}};
    GameObject* o = eng->world().instantiateJson(ok, "probe.json", nullptr, nullptr, "probe");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(int(o->getComponent<EscapeObjManager>()->_objId), 45);
    EXPECT_EQ(o->getComponent<EscapeObjManager>()->items_bk, (std::vector<int>{1, 2}));

    // A value the lists do not know is an error of the template's file,
    // named with the object, not an object that silently never answers.
    for (Json id : {Json(99), Json("OBJ_NOWHERE")}) {
        SCOPED_TRACE(id.dump());
        log::clear();
        Json odd = {{"name", "odd"},
                    {"components",
                     {{{"type", "SpriteRenderer"}, {"sprite", "Images/map_01_04"}},
                      {{"type", "EscapeObjManager"}, {"_objId", id}}}}};
        EXPECT_EQ(eng->world().instantiateJson(odd, "odd.json", gsm()->gameObject(), nullptr, "odd"), nullptr);
        bool said = false;
        for (auto& l : log::lines())
            said |= l.find("odd.json") != std::string::npos && l.find("odd") != std::string::npos &&
                    l.find(id.dump() + " names no escape object") != std::string::npos;
        EXPECT_TRUE(said);
    }
}

TEST(ObjIdNames, NameOrNumber) {
    struct Case {
        std::string in;
        std::optional<int> out;
    };
    for (const Case& c : std::vector<Case>{{"OBJ_ZOUKIN", 0},
                                           {"OBJ_HARI", 14},
                                           {"OBJ_GIMIC_BAR_ZOOM", 46},
                                           {"OBJ_OPENING", 56},
                                           {"14", 14},
                                           {"0", 0},
                                           {"57", std::nullopt},
                                           {"-1", std::nullopt},
                                           {"14x", std::nullopt},
                                           {"OBJ_hari", std::nullopt},
                                           {"", std::nullopt}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EscapeObjManager::objIdFromName(c.in), c.out);
    }
    for (const ObjectEntry& o : content().objects())
        EXPECT_EQ(EscapeObjManager::objIdFromName(EscapeObjManager::objIdName(o.id)), o.id);
}

}  // namespace
}  // namespace kel::testing
