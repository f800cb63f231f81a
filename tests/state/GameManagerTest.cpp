// The progress record against the save store: defaults, padding, what each
// operation writes, and that every write sits inside one transaction.
#include <map>

#include "state/ManagerSceneAutoLoader.h"
#include "state/StateTestSupport.h"
#include "support/WakeCheck.h"

namespace kel::testing {
namespace {

// The length a loaded switch list has: one entry for every listed switch.
size_t switches() { return size_t(content().switchCount()); }

using Value = std::variant<int32_t, std::vector<int32_t>>;

// Turns the store's pairs into a map sorted by key, so comparisons don't depend on the order the
// store lists them in. Indexing the result with a key that was never saved yields the integer 0,
// so a check against 0 needs a separate check that the key is there.
std::map<std::string, Value> contents(KeyValueStore& s) {
    // Kept in a local because all() returns by value: begin and end must come from the same
    // vector.
    auto all = s.all();
    return {all.begin(), all.end()};
}

class GameManagerTest : public StateTest {
protected:
    /// Starts the services on whatever the store holds now, then forgets
    /// the seeding writes so only the game's own remain.
    GameManager* start() {
        store->ops.clear();
        ManagerSceneAutoLoader::LoadManagerScene();
        return GameManager::Instance();
    }
    void seedFullGame(int firstFlg) {
        store->saveInt("NOW_AREANO", AREA_B_WINDOWSIDE);
        store->saveInt("LAST_AREANO", AREA_WINDOW);
        store->saveInt("LAUNCH_COUNT", 3);
        store->saveInt("NEWGAME_FLG", 1);
        store->saveInt("FIRST_FLG", firstFlg);
        std::vector<int32_t> sw(switches(), GET);
        sw[EVSW_LANCH_TIME] = ON;
        store->saveIntList("EVENTSWITCH", sw);
        store->saveIntList("ITEMS", {ITEM_HOUKI, ITEM_ZOUKIN});
    }
    /// Every write of the last operation happened inside one begin/commit.
    void expectOneTransaction() {
        ASSERT_FALSE(store->ops.empty());
        EXPECT_EQ(store->ops.front().what, "begin");
        EXPECT_EQ(store->ops.front().depth, 0);
        EXPECT_EQ(store->ops.back().what, "commit");
        EXPECT_EQ(store->ops.back().depth, 0);
        for (auto& op : store->ops) {
            if (op.what == "save" || op.what == "delete") {
                EXPECT_GE(op.depth, 1) << op.what << " " << op.key;
            }
        }
        EXPECT_EQ(store->depth(), 0);
    }
};

TEST_F(GameManagerTest, EmptyStoreGivesDefaultsAndAnySwitchChangeWritesTheWholeRecord) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->nowAreaNo, AREA_A_WINDOWSIDE);
    EXPECT_EQ(gm->lastAreaNo, AREA_A_WINDOWSIDE);
    EXPECT_EQ(gm->eventSwitch, std::vector<int>(switches(), NON));
    EXPECT_TRUE(gm->items.empty());
    EXPECT_EQ(gm->launchCount, 0);
    EXPECT_EQ(gm->tyutorialFlg, 0);
    EXPECT_EQ(gm->firstMessageFlg, 0);
    EXPECT_TRUE(store->ops.empty()) << "nothing may be written before the first save";

    gm->SetEvSwitch(EVSW_ITEM_HOUKI, GET);
    EXPECT_EQ(store->savedKeys(), kSevenKeys);
    expectOneTransaction();
    auto saved = contents(*store);
    std::vector<int32_t> expected(switches(), NON);
    expected[EVSW_ITEM_HOUKI] = GET;
    EXPECT_EQ(saved["EVENTSWITCH"], Value(expected));
    EXPECT_EQ(saved["NOW_AREANO"], Value(int32_t{1}));
    EXPECT_EQ(saved["ITEMS"], Value(std::vector<int32_t>{}));
    EXPECT_EQ(gm->CheckEvSwitch(EVSW_ITEM_HOUKI), GET);
}

// The fourth flight is counted with its gain and brings the lunch when it
// lands: a record saved in between is the one the landing ends in, lunch
// included, while the game itself waits for the landing. Other counts are
// saved as they are (past the lunch without it: saves made by hand).
TEST_F(GameManagerTest, ARecordSavedDuringTheFourthFlightHoldsItsLunch) {
    struct Case {
        int count, lunch, saved;
    };
    for (Case c : {Case{4, NON, ON}, Case{3, NON, NON}, Case{5, NON, NON}, Case{10, NON, NON}, Case{4, ON, ON}}) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.lunch));
        TearDown();
        SetUp();
        GameManager* gm = start();
        ASSERT_NE(gm, nullptr);
        gm->launchCount = c.count;
        gm->eventSwitch[EVSW_LANCH_TIME] = c.lunch;
        gm->SaveGameData();
        EXPECT_EQ(gm->CheckEvSwitch(EVSW_LANCH_TIME), c.lunch) << "the game still waits for the landing";
        auto sw = std::get<std::vector<int32_t>>(contents(*store)["EVENTSWITCH"]);
        EXPECT_EQ(sw[EVSW_LANCH_TIME], c.saved);
    }
}

TEST_F(GameManagerTest, StoredSwitchListsArePaddedToTheListedSwitchesAndLongerOnesKept) {
    struct Case {
        size_t stored, loaded;
    };
    const size_t n = size_t(content().switchCount());
    for (Case c : {Case{0, n}, Case{n - 4, n}, Case{n, n}, Case{n + 2, n + 2}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        std::vector<int32_t> sw(c.stored, SET);
        store->saveIntList("EVENTSWITCH", sw);
        GameManager* gm = start();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->eventSwitch.size(), c.loaded);
        for (size_t i = 0; i < c.loaded; ++i) EXPECT_EQ(gm->eventSwitch[i], i < c.stored ? SET : NON) << i;
        gm->SaveGameData();
        auto list = std::get<std::vector<int32_t>>(contents(*store)["EVENTSWITCH"]);
        EXPECT_EQ(list.size(), c.loaded);
    }
}

TEST_F(GameManagerTest, ResetKeepsFirstFlagAndWritesDefaultsInOneTransaction) {
    seedFullGame(1);
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->nowAreaNo, AREA_B_WINDOWSIDE);
    EXPECT_TRUE(gm->CheckHaveItem(ITEM_ZOUKIN));

    gm->resetGameData();
    expectOneTransaction();
    EXPECT_EQ(gm->firstMessageFlg, 1);
    EXPECT_EQ(gm->nowAreaNo, AREA_A_WINDOWSIDE);
    EXPECT_FALSE(gm->CheckHaveItem(ITEM_ZOUKIN));
    const std::map<std::string, Value> expected = {
        {"NOW_AREANO", int32_t{1}},        {"LAST_AREANO", int32_t{1}},
        {"LAUNCH_COUNT", int32_t{0}},      {"NEWGAME_FLG", int32_t{0}},
        {"FIRST_FLG", int32_t{1}},         {"EVENTSWITCH", std::vector<int32_t>(switches(), NON)},
        {"ITEMS", std::vector<int32_t>{}},
    };
    EXPECT_EQ(contents(*store), expected);
}

TEST_F(GameManagerTest, FullResetForgetsEverythingButSavesNothing) {
    seedFullGame(1);
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    gm->fullResetGameData();
    EXPECT_TRUE(store->savedKeys().empty());
    EXPECT_TRUE(contents(*store).empty());
    EXPECT_EQ(gm->firstMessageFlg, 0);
    EXPECT_EQ(gm->eventSwitch, std::vector<int>(switches(), NON));
    EXPECT_TRUE(logged("firstMessageFlg = 0"));

    gm->SaveGameData();
    EXPECT_EQ(contents(*store).size(), 7u);
    EXPECT_EQ(contents(*store)["FIRST_FLG"], Value(int32_t{0}));
}

TEST_F(GameManagerTest, TwoSavesInARowWriteTheSameValues) {
    seedFullGame(1);
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    gm->SetItem(ITEM_ROPE);  // in memory only, until the next save
    EXPECT_TRUE(store->ops.empty());
    gm->SaveGameData();
    auto once = contents(*store);
    gm->SaveGameData();
    EXPECT_EQ(contents(*store), once);
    // The rope follows the two stored items: the list keeps the order in which things were picked
    // up.
    EXPECT_EQ(once["ITEMS"], Value(std::vector<int32_t>{ITEM_HOUKI, ITEM_ZOUKIN, ITEM_ROPE}));
}

TEST_F(GameManagerTest, SwitchIndexOutsideTheListIsLoggedAndHarmless) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    for (int bad : {-1, int(switches()), 1000}) {
        SCOPED_TRACE(bad);
        log::clear();
        EXPECT_EQ(gm->CheckEvSwitch(bad), 0);
        gm->SetEvSwitch(bad, ON);
        EXPECT_EQ(countLogged("no switch " + std::to_string(bad)), 2);
    }
    EXPECT_TRUE(store->ops.empty());
    EXPECT_EQ(gm->eventSwitch, std::vector<int>(switches(), NON));
}

TEST_F(GameManagerTest, DamagedSaveDataFallsBackToSafeValues) {
    store->saveInt("NOW_AREANO", 99);
    store->saveInt("LAST_AREANO", -4);
    store->saveInt("EVENTSWITCH", 7);  // an integer where a list belongs
    store->saveIntList("ITEMS", {ITEM_HOUKI, 0, 77, ITEM_HIMO});
    store->saveIntList("LAUNCH_COUNT", {1, 2});
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->nowAreaNo, AREA_A_WINDOWSIDE);
    EXPECT_EQ(gm->lastAreaNo, AREA_A_WINDOWSIDE);
    EXPECT_EQ(gm->eventSwitch, std::vector<int>(switches(), NON));
    EXPECT_EQ(gm->items, (std::vector<int>{ITEM_HOUKI, ITEM_HIMO}));
    EXPECT_EQ(gm->launchCount, 0);
    EXPECT_TRUE(logged("\"NOW_AREANO\" holds 99"));
    EXPECT_TRUE(logged("\"ITEMS\" holds 77"));
}

// Hands the engine one back-key press.
class BackKey : public IEventSource {
public:
    void poll(std::vector<AppEvent>& out) override {
        // Sent on the first poll alone; later polls add nothing, so one press cannot count twice.
        if (!sent_) out.push_back({AppEvent::Back});
        sent_ = true;
    }

private:
    bool sent_ = false;
};

TEST_F(GameManagerTest, InitLetsTheBackKeyLeaveAndCopesWithoutAStore) {
    BackKey back;
    // Destroyed first, because assigning straight away would build the new engine while the old
    // one still lives.
    eng.reset();
    eng = std::make_unique<Engine>(nullptr, nullptr, &back);
    GameManager::setStore(nullptr);
    ManagerSceneAutoLoader::LoadManagerScene();
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(logged("progress will not be kept"));
    gm->SetEvSwitch(EVSW_ITEM_JYAGUCHI, GET);
    EXPECT_EQ(gm->CheckEvSwitch(EVSW_ITEM_JYAGUCHI), GET);
    frames(1);
    EXPECT_TRUE(eng->quitRequested());
}

// The player hears once why saving stopped; a store that will never take
// this run's record (another copy saves to it, or it changed under this run)
// is not asked again and again.
TEST_F(GameManagerTest, ThePlayerIsToldOnceWhySavingStopped) {
    struct Case {
        KeyValueStore::Block why;
        const char* text;
        int retriesIn12s;
    };
    for (const Case& c : {Case{KeyValueStore::Block::Unwritable, GameManager::kCannotSaveText, 2},
                          Case{KeyValueStore::Block::OtherCopy, GameManager::kOtherCopyText, 0},
                          Case{KeyValueStore::Block::ChangedElsewhere, GameManager::kChangedElsewhereText, 0}}) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        std::vector<std::string> told;
        GameManager::showSaveNotice = [&](const std::string& t) { told.push_back(t); };
        GameManager* gm = start();
        ASSERT_TRUE(gm);
        store->saving = false;
        store->blockedAs = c.why;
        gm->SetEvSwitch(EVSW_ITEM_HOUKI, GET);
        store->ops.clear();
        for (int i = 0; i < 12 * 60; ++i) eng->step();
        EXPECT_EQ(told, std::vector<std::string>{c.text});
        EXPECT_EQ(std::count_if(store->ops.begin(), store->ops.end(), [](auto& o) { return o.what == "commit"; }),
                  c.retriesIn12s);
        GameManager::showSaveNotice = nullptr;
    }
}

// A save that did not reach the store is tried again every five seconds by
// itself; a window asleep on a still view must wake for each try.
TEST_F(GameManagerTest, TheSaveRetriesAreAnnouncedToASleepingWindow) {
    GameManager* gm = start();
    ASSERT_TRUE(gm);
    // The store now reports that it cannot save, yet it still records each commit, which is how
    // the tries are counted below.
    store->saving = false;
    gm->SetEvSwitch(EVSW_ITEM_HOUKI, GET);
    eng->step();
    // Watches 720 frames, 12 seconds at 60 a second. The watched text is the number of commits so
    // far, so it changes exactly when a try is made; the next one after 10 s would fall at 15 s,
    // outside the window.
    Announced a = expectEveryChangeAnnounced(
        *eng, 12 * 60,
        [this] {
            return std::to_string(std::count_if(store->ops.begin(), store->ops.end(),
                                                [](auto& o) { return o.what == "commit"; }));
        },
        "save retries");
    EXPECT_EQ(a.changes, 2) << "a try at 5 s and at 10 s";
    EXPECT_GT(a.sleepable, 10 * 60) << "the wait between tries is not slept";
}

}  // namespace
}  // namespace kel::testing
