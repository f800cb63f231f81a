// The inventory bar and its view window, played headless through the real
// tap path: the ItemPanel template under a canvas, a GameMain with the real
// scene controller on a view without objects, and the progress record on a
// memory store. Frames are stepped by hand, 60 to the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "inventory/InventoryComponents.h"
#include "inventory/ItemController.h"
#include "engine/null/MemoryStore.h"
#include "scene/GameSceneManager.h"
#include "scene/SceneComponents.h"
#include "state/GameManager.h"
#include "state/StateComponents.h"

namespace kel {
namespace {

constexpr int kOpenFrames = 18;    // 0.3 s
constexpr int kPopFrames = 24;     // 0.1 s + 0.3 s
constexpr int kFlightFrames = 42;  // 0.7 s
constexpr int kCountFrames = 30;   // 0.5 s after the flight

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        ads::setNetwork(&ads::standInNetwork());
        eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
        registerEngineComponents();
        registerStateComponents();
        registerSceneComponents();
        registerInventoryComponents();
        store = std::shared_ptr<KeyValueStore>(makeMemoryStore());
        GameManager::setStore(store);

        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<GameManager>();
        w.awakeTree(managers);
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        gm->nowAreaNo = AREA_TANA;  // a view with no objects of its own

        GameObject* main = w.createObject("GameMain");
        gsm = main->addComponent<GameSceneManager>();
        main->addComponent<AudioSource>();

        Json canvas = {{"name", "Canvas"},
                       {"components", Json::array({{{"type", "Canvas"}}})},
                       {"children", Json::array({{{"prefab", "ItemPanel"}, {"name", "ItemPanel"}}})}};
        GameObject* ui = w.instantiateJson(canvas, "inventory test canvas", nullptr, nullptr, "");
        ASSERT_NE(ui, nullptr);
        GameObject* panel = ui->findChild("ItemPanel");
        ASSERT_NE(panel, nullptr);
        ic = panel->getComponent<ItemController>();
        ASSERT_NE(ic, nullptr);
        gsm->itemContloller = ObjRef(panel);
        w.awakeTree(main);
        eng->step();  // first frame: every Start
        ASSERT_EQ(ic->gameMain.get(), main);
    }

    void TearDown() override {
        eng.reset();
        GameManager::setStore(nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->step();
    }
    void tapAt(GameObject* o) {
        Vec2 s = eng->worldToScreen(o->position());
        eng->audio().mark();
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->step();
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }
    void tapSlot(int k) { tapAt(ic->itemBtnList[k].get()); }
    void tapWindow() { tapAt(ic->itemWindow.get()); }
    /// Press and release on one frame: the tap lands on exactly the next frame.
    void quickTapWindow() {
        Vec2 s = eng->worldToScreen(ic->itemWindow->position());
        eng->audio().mark();
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }
    void setItems(std::vector<int> items) {
        gm->items = std::move(items);
        ic->refreshItemController();
    }

    bool windowOpen() const { return ic->itemWindowPanel->activeSelf(); }
    float backdropAlpha() const { return ic->itemWindowPanel->getComponent<Image>()->color.a; }
    std::string windowPicture() const { return ic->itemWindowImage->getComponent<SpriteRenderer>()->sprite; }
    SpriteRenderer* icon(int k) const {
        return ic->itemBtnList[k]->findChild("itemButtonSprite")->getComponent<SpriteRenderer>();
    }
    /// What slot k shows: its icon path, or "" when it shows none.
    std::string shown(int k) const { return icon(k)->enabled ? icon(k)->sprite : std::string{}; }
    Color slotColor(int k) const { return ic->itemBtnList[k]->getComponent<Image>()->color; }
    Button* slotButton(int k) const { return ic->itemBtnList[k]->getComponent<Button>(); }
    bool played(const std::string& name) const {
        auto& v = eng->audio().playedSinceMark();
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    std::vector<int> savedItems() const {
        auto v = store->loadIntList("ITEMS");
        return v ? std::vector<int>(v->begin(), v->end()) : std::vector<int>{};
    }
    /// Taps the presented item and plays its flight to the end, returning the
    /// window's last x before it was put away (where it landed).
    float flyHome() {
        tapWindow();                // the release frame is the flight's first
        frames(kFlightFrames - 2);  // to the frame before it lands
        float lastX = ic->itemWindow->position().x;
        eng->step();  // it lands and is put away
        return lastX;
    }
    float slotX(int k) const { return ic->itemBtnList[k]->position().x; }

    std::unique_ptr<Engine> eng;
    std::shared_ptr<KeyValueStore> store;
    GameManager* gm = nullptr;
    GameSceneManager* gsm = nullptr;
    ItemController* ic = nullptr;
};

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

TEST_F(InventoryTest, SlotTapsSelectOpenCloseAndMoveTheSelection) {
    setItems({ITEM_HOUKI, ITEM_HIMO, ITEM_ZOUKIN});
    EXPECT_EQ(shown(0), "Images/m_item_02");
    EXPECT_EQ(shown(2), "Images/m_item_03");
    EXPECT_EQ(shown(3), "");

    tapSlot(0);  // selects only
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_HOUKI);
    EXPECT_EQ(slotColor(0), kRed);
    EXPECT_TRUE(played("select"));
    EXPECT_FALSE(windowOpen());

    tapSlot(0);  // opens on it, stays selected
    EXPECT_TRUE(windowOpen());
    EXPECT_EQ(ic->viewingNo, ITEM_HOUKI);
    EXPECT_EQ(windowPicture(), "Images/item_02");
    EXPECT_FLOAT_EQ(backdropAlpha(), 0.42f);
    EXPECT_TRUE(ic->closeBtn->activeSelf());
    EXPECT_EQ(gsm->_gameLock, 1);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_HOUKI);
    frames(kOpenFrames);
    EXPECT_EQ(ic->viewLock, 0);
    EXPECT_FLOAT_EQ(ic->itemWindow->localScale().x, 95);

    tapSlot(0);  // closes and clears
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(ic->viewingNo, ITEM_NON);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);
    EXPECT_EQ(ic->selectingBoxNo, ItemController::NONSELECT);
    EXPECT_EQ(slotColor(0), kWhite);
    EXPECT_EQ(gsm->_gameLock, 0);

    tapSlot(1);
    tapSlot(2);  // the selection moves
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_ZOUKIN);
    EXPECT_EQ(slotColor(1), kWhite);
    EXPECT_EQ(slotColor(2), kRed);
    EXPECT_EQ(ic->clickCnt, 1);

    tapSlot(4);  // empty: nothing, not even a sound
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_ZOUKIN);
    EXPECT_TRUE(eng->audio().playedSinceMark().empty());

    // Inspecting, then the close button: closed and nothing selected.
    tapSlot(2);
    frames(kOpenFrames);
    tapAt(ic->closeBtn.get());
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);
    EXPECT_EQ(gsm->_gameLock, 0);

    // A further tap on the slot while the window is still opening closes it.
    tapSlot(1);
    tapSlot(1);
    ASSERT_TRUE(windowOpen());
    ASSERT_EQ(ic->viewLock, 1);
    tapSlot(1);
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);
    EXPECT_EQ(gsm->_gameLock, 0);
    frames(kOpenFrames);
    EXPECT_EQ(ic->viewLock, 0);
}

TEST_F(InventoryTest, RemovalTakesTheFirstOccurrenceShiftsLeftAndClearsTheSelection) {
    setItems({ITEM_HOUKI, ITEM_ZOUKIN, ITEM_HOUKI, ITEM_HIMO});
    tapSlot(3);
    ic->removeItem(ITEM_HOUKI);
    EXPECT_EQ(gm->items, (std::vector<int>{ITEM_ZOUKIN, ITEM_HOUKI, ITEM_HIMO}));
    EXPECT_EQ(shown(0), "Images/m_item_03");
    EXPECT_EQ(shown(2), "Images/m_item_23");
    EXPECT_EQ(shown(3), "");
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);
    EXPECT_EQ(slotColor(3), kWhite);

    ic->removeAllItem();
    EXPECT_TRUE(gm->items.empty());
    for (int k = 0; k < ItemController::ITEM_MAX; ++k) EXPECT_EQ(shown(k), "") << k;
}

TEST_F(InventoryTest, AGainIsSavedAtOnceAndTheWindowIgnoresTapsWhileItMoves) {
    setItems({ITEM_ZOUKIN});
    eng->audio().mark();
    ic->getItem(ITEM_HOUKI);
    EXPECT_TRUE(played("getItem"));
    EXPECT_EQ(savedItems(), (std::vector<int>{ITEM_ZOUKIN, ITEM_HOUKI}));
    EXPECT_EQ(shown(1), "");  // the icon waits for the flight
    EXPECT_TRUE(windowOpen());
    EXPECT_FALSE(ic->closeBtn->activeSelf());
    EXPECT_EQ(ic->itemLock, 1);
    EXPECT_EQ(gsm->_gameLock, 1);
    EXPECT_FALSE(slotButton(0)->interactable);
    EXPECT_EQ(icon(0)->color, (Color{0.6f, 0.6f, 0.6f, 1}));

    // Opening: a real tap on the window is dropped.
    frames(4);
    tapWindow();
    EXPECT_EQ(ic->getFlgs, 1);
    EXPECT_FLOAT_EQ(backdropAlpha(), 0.42f);
    frames(kOpenFrames - 4 - 2 - 1);
    EXPECT_EQ(ic->viewLock, 1);
    frames(1);
    EXPECT_EQ(ic->viewLock, 0);

    // Locked bar: slot taps change nothing.
    tapSlot(0);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);
    EXPECT_TRUE(eng->audio().playedSinceMark().empty());

    tapWindow();  // the flight starts
    EXPECT_EQ(ic->getFlgs, 0);
    EXPECT_EQ(ic->viewLock, 1);
    EXPECT_FLOAT_EQ(backdropAlpha(), 0.0f);
    frames(10);
    ic->pushViewWindow();  // what a tap on the moving window would call
    EXPECT_EQ(ic->viewLock, 1);
    frames(kFlightFrames - 1 - 10 - 1);
    EXPECT_TRUE(windowOpen());
    frames(1);
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(shown(1), "Images/m_item_02");
    EXPECT_EQ(ic->itemLock, 0);
    EXPECT_EQ(ic->viewLock, 0);
    EXPECT_EQ(gsm->_gameLock, 0);
    EXPECT_TRUE(slotButton(1)->interactable);
    EXPECT_EQ(icon(0)->color, kWhite);
    EXPECT_TRUE(ic->closeBtn->activeSelf());
    EXPECT_EQ(ic->itemWindow->localPosition(), ic->defaultItemWindowPos);
    EXPECT_EQ(gm->items, (std::vector<int>{ITEM_ZOUKIN, ITEM_HOUKI}));
}

TEST_F(InventoryTest, EveryRecipeCombinesInEitherOrderAndNothingElseDoes) {
    struct Row {
        ITEM_NO inWindow, selected, product;
        int productSwitch;  // -1: no combination
    };
    const Row rows[] = {
        {ITEM_HOUKI, ITEM_HIMO, ITEM_HOUKI_HIMO, EVSW_ITEM_HOUKI_HIMO},
        {ITEM_HIMO, ITEM_HOUKI, ITEM_HOUKI_HIMO, EVSW_ITEM_HOUKI_HIMO},
        {ITEM_KINOBOU, ITEM_KAGIZUME, ITEM_TATAMI_KAGI, EVSW_ITEM_TATAMI_KAGI},
        {ITEM_KAGIZUME, ITEM_KINOBOU, ITEM_TATAMI_KAGI, EVSW_ITEM_TATAMI_KAGI},
        {ITEM_OMOCHI, ITEM_HOUKI_HIMO, ITEM_HOUKI_HIMO_OMOCHI, EVSW_ITEM_HOUKI_HIMO_OMOCHI},
        {ITEM_HOUKI_HIMO, ITEM_OMOCHI, ITEM_HOUKI_HIMO_OMOCHI, EVSW_ITEM_HOUKI_HIMO_OMOCHI},
        {ITEM_TETUGOUSHI2, ITEM_ROPE, ITEM_HASHIGO, EVSW_ITEM_HASHIGO},
        {ITEM_ROPE, ITEM_TETUGOUSHI2, ITEM_HASHIGO, EVSW_ITEM_HASHIGO},
        {ITEM_TETUGOUSHI, ITEM_ROPE, ITEM_NON, -1},
        {ITEM_ROPE, ITEM_TETUGOUSHI, ITEM_NON, -1},
        {ITEM_HOUKI, ITEM_HOUKI, ITEM_NON, -1},  // one broom with itself
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(itemName(r.inWindow) + " + " + itemName(r.selected));
        gm->eventSwitch.assign(EVSW_MAX, NON);
        // A filler in front, so removals must shift and the product must go to the end.
        setItems({ITEM_ZOUKIN, r.inWindow, ITEM_ENPITSU, r.selected});
        // The last flight left the slots that were empty then switched off;
        // a lock cycle, as after any gain, switches the filled ones back on.
        ic->ItemOnLock();
        ic->ItemUnLock();
        tapSlot(1);
        tapSlot(1);
        frames(kOpenFrames);
        tapSlot(3);
        ASSERT_EQ(ic->nowSelectingItem(), r.selected);
        tapWindow();

        if (r.productSwitch < 0) {
            EXPECT_EQ(gm->items, (std::vector<int>{ITEM_ZOUKIN, r.inWindow, ITEM_ENPITSU, r.selected}));
            EXPECT_EQ(ic->viewingNo, r.inWindow);
            EXPECT_EQ(ic->getFlgs, 0);
            EXPECT_EQ(ic->itemLock, 0);
            tapAt(ic->closeBtn.get());
            EXPECT_FALSE(windowOpen());
            EXPECT_EQ(gsm->_gameLock, 0);
            continue;
        }
        EXPECT_EQ(gm->items, (std::vector<int>{ITEM_ZOUKIN, ITEM_ENPITSU, r.product}));
        EXPECT_EQ(savedItems(), gm->items);
        EXPECT_EQ(gm->eventSwitch[r.productSwitch], GET);
        EXPECT_TRUE(played("success"));
        EXPECT_EQ(ic->viewingNo, r.product);
        EXPECT_EQ(windowPicture(), ItemController::picturePath(r.product));
        EXPECT_FALSE(ic->closeBtn->activeSelf());
        EXPECT_EQ(ic->itemLock, 1);
        // The ingredients left the bar at once; the product's icon waits.
        EXPECT_EQ(shown(1), "Images/m_item_06");
        EXPECT_EQ(shown(2), "");

        // The pop refuses the window until it has settled.
        frames(kPopFrames - 2);
        ic->pushViewWindow();
        EXPECT_EQ(ic->getFlgs, 1);
        frames(1);
        EXPECT_EQ(ic->viewLock, 0);
        EXPECT_FLOAT_EQ(ic->itemWindow->localScale().x, 95);

        float landedX = flyHome();
        EXPECT_NEAR(landedX, slotX(2), 2.0f);
        EXPECT_FALSE(windowOpen());
        EXPECT_EQ(shown(2), ItemController::iconPath(r.product));
        EXPECT_EQ(ic->itemLock, 0);
        EXPECT_EQ(gsm->_gameLock, 0);
        frames(kCountFrames);
    }
}

TEST_F(InventoryTest, ASecondSetOfWindowBarsJoinsTheFirstAsOneEntryAtTheEnd) {
    setItems({ITEM_TETUGOUSHI, ITEM_ZOUKIN});
    ic->getItem(ITEM_TETUGOUSHI);
    EXPECT_EQ(gm->items, (std::vector<int>{ITEM_ZOUKIN, ITEM_TETUGOUSHI2}));
    EXPECT_EQ(savedItems(), gm->items);
    EXPECT_EQ(windowPicture(), "Images/item_19");
    EXPECT_EQ(shown(0), "Images/m_item_19");  // not redrawn until the flight ends
    frames(kOpenFrames);
    float landedX = flyHome();
    EXPECT_NEAR(landedX, slotX(1), 2.0f);
    EXPECT_EQ(shown(0), "Images/m_item_03");
    EXPECT_EQ(shown(1), "Images/m_item_20");
}

TEST_F(InventoryTest, ItemLocksNestAndOnlyTheLastReleaseRestoresTheBar) {
    setItems({ITEM_HOUKI, ITEM_HIMO});
    ic->ItemOnLock();
    ic->ItemOnLock();
    ic->ItemUnLock();
    EXPECT_EQ(ic->itemLock, 1);
    for (int k = 0; k < ItemController::ITEM_MAX; ++k) {
        EXPECT_FALSE(slotButton(k)->interactable) << k;
        EXPECT_EQ(icon(k)->color, (Color{0.6f, 0.6f, 0.6f, 1})) << k;
    }
    ic->pushItemBtn(0);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_NON);

    ic->ItemUnLock();
    EXPECT_EQ(ic->itemLock, 0);
    for (int k = 0; k < ItemController::ITEM_MAX; ++k) {
        EXPECT_EQ(slotButton(k)->interactable, k < 2) << k;  // empty slots stay off
        EXPECT_EQ(icon(k)->color, kWhite) << k;
    }
    tapSlot(1);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_HIMO);
}

TEST_F(InventoryTest, EachGainKeepsItsTimelineAndTheFourthFlightBringsLunchTime) {
    // Frames counted from the gain (60 to the second): the window takes taps
    // from 0.3 s, the flight lands 0.7 s after its tap, and the lunch of the
    // fourth comes 0.5 s after that. The flight is counted with the gain and
    // saved with it: a kill while the window waits keeps both.
    const ITEM_NO gains[] = {ITEM_HOUKI, ITEM_ZOUKIN, ITEM_KINOBOU, ITEM_ENPITSU, ITEM_OHASHI};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        ic->getItem(gains[i]);
        frames(kOpenFrames - 1);
        EXPECT_EQ(gm->launchCount, i + 1);
        EXPECT_EQ(store->loadInt("LAUNCH_COUNT").value_or(-1), i + 1);
        quickTapWindow();  // one frame short of 0.3 s: dropped
        EXPECT_EQ(ic->getFlgs, 1);
        EXPECT_FLOAT_EQ(backdropAlpha(), 0.42f);
        quickTapWindow();  // 0.3 s: the flight starts
        EXPECT_EQ(ic->getFlgs, 0);

        frames(kFlightFrames - 2);
        EXPECT_TRUE(windowOpen()) << "still flying a frame before 0.7 s";
        EXPECT_EQ(shown(i), "");
        frames(1);
        EXPECT_FALSE(windowOpen());
        EXPECT_EQ(shown(i), ItemController::iconPath(gains[i]));
        EXPECT_EQ(ic->itemLock, 0);
        EXPECT_EQ(gsm->_gameLock, 0);

        frames(kCountFrames - 1);
        EXPECT_EQ(gm->eventSwitch[EVSW_LANCH_TIME], i + 1 > 4 ? ON : NON) << "not before 1.2 s after the tap";
        eng->audio().mark();
        frames(1);
        EXPECT_EQ(gm->launchCount, i + 1);
        EXPECT_EQ(gm->eventSwitch[EVSW_LANCH_TIME], i + 1 >= 4 ? ON : NON);
        EXPECT_EQ(played("meshi"), i + 1 == 4);
    }
}

TEST_F(InventoryTest, AGainWhileAnItemIsInspectedTakesOverTheWindowAndGivesTheSceneBack) {
    setItems({ITEM_HOUKI});
    tapSlot(0);
    tapSlot(0);
    frames(kOpenFrames);
    ASSERT_EQ(ic->viewingNo, ITEM_HOUKI);
    ASSERT_EQ(gsm->_gameLock, 1);

    // A script's gain step or a puzzle's reward while the player looks at the broom.
    ic->getItem(ITEM_ZOUKIN);
    EXPECT_EQ(windowPicture(), "Images/item_03");
    EXPECT_FALSE(ic->closeBtn->activeSelf());
    EXPECT_EQ(ic->itemLock, 1);
    EXPECT_EQ(gsm->_gameLock, 1) << "the open window holds the scene once";
    frames(kOpenFrames);
    EXPECT_NEAR(flyHome(), slotX(1), 2.0f);
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(ic->itemLock, 0);
    EXPECT_EQ(gsm->_gameLock, 0) << "one close gives the scene back";
    EXPECT_TRUE(ic->closeBtn->activeSelf());
}

TEST_F(InventoryTest, GainsThatArriveWhileOneIsOnShowAreShownInTurn) {
    eng->audio().mark();
    ic->getItem(ITEM_HOUKI);
    frames(5);
    eng->audio().mark();
    ic->getItem(ITEM_ZOUKIN);  // while the broom waits for its tap
    EXPECT_EQ(savedItems(), (std::vector<int>{ITEM_HOUKI, ITEM_ZOUKIN})) << "carried and saved at once";
    EXPECT_EQ(windowPicture(), "Images/item_02");
    EXPECT_FALSE(played("getItem"));
    EXPECT_EQ(ic->itemLock, 1);
    EXPECT_EQ(gsm->_gameLock, 1);
    frames(kOpenFrames);

    // The broom flies to its own slot; the stick is gained while it flies.
    tapWindow();
    frames(10);
    ic->getItem(ITEM_KINOBOU);
    EXPECT_EQ(ic->viewLock, 1);
    EXPECT_EQ(ic->getFlgs, 0) << "the flight goes on";
    frames(kFlightFrames - 2 - 10);
    EXPECT_NEAR(ic->itemWindow->position().x, slotX(0), 2.0f);

    const struct {
        ITEM_NO item;
        int slot;
    } next[] = {{ITEM_ZOUKIN, 1}, {ITEM_KINOBOU, 2}};
    for (const auto& n : next) {
        SCOPED_TRACE(itemName(n.item));
        eng->audio().mark();
        eng->step();  // the last flight lands; the next gain comes up
        ASSERT_TRUE(windowOpen());
        EXPECT_EQ(ic->viewingNo, n.item);
        EXPECT_EQ(windowPicture(), ItemController::picturePath(n.item));
        EXPECT_TRUE(played("getItem"));
        EXPECT_FALSE(ic->closeBtn->activeSelf());
        EXPECT_EQ(ic->getFlgs, 1);
        EXPECT_EQ(ic->itemLock, 1);
        EXPECT_EQ(gsm->_gameLock, 1);
        frames(kOpenFrames);
        tapWindow();
        frames(kFlightFrames - 2);
        EXPECT_NEAR(ic->itemWindow->position().x, slotX(n.slot), 2.0f);
    }
    eng->step();
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(ic->itemLock, 0);
    EXPECT_EQ(ic->viewLock, 0);
    EXPECT_EQ(gsm->_gameLock, 0);
    EXPECT_EQ(gm->items, (std::vector<int>{ITEM_HOUKI, ITEM_ZOUKIN, ITEM_KINOBOU}));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(slotButton(k)->interactable) << k;
    frames(kCountFrames);
    EXPECT_EQ(gm->launchCount, 3) << "every flight counts";
}

TEST_F(InventoryTest, ASeventhEntryStaysInTheListAndItsFlightEndsOnTheLastSlot) {
    const std::vector<int> six = {ITEM_HOUKI,   ITEM_ZOUKIN, ITEM_KINOBOU,
                                  ITEM_ENPITSU, ITEM_OHASHI, ITEM_HIMO};
    setItems(six);
    ic->getItem(ITEM_ROPE);
    frames(kOpenFrames);
    float landedX = flyHome();
    EXPECT_NEAR(landedX, slotX(5), 2.0f);
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(gm->items.size(), 7u);
    EXPECT_EQ(gm->items.back(), ITEM_ROPE);
    EXPECT_EQ(shown(5), "Images/m_item_23");  // the bar shows the first six
    EXPECT_EQ(ic->itemLock, 0);
    EXPECT_EQ(gsm->_gameLock, 0);

    // An eighth still lands on the last slot; using up an earlier item brings
    // the later ones into view.
    ic->getItem(ITEM_DRIVER);
    frames(kOpenFrames);
    EXPECT_NEAR(flyHome(), slotX(5), 2.0f);
    ic->removeItem(ITEM_HOUKI);
    EXPECT_EQ(shown(5), "Images/m_item_21");
    tapSlot(5);
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_ROPE);
    ic->pushItemBtn(6);  // no such slot
    EXPECT_EQ(ic->nowSelectingItem(), ITEM_ROPE);
}

}  // namespace
}  // namespace kel
