#include "inventory/ItemController.h"

#include <algorithm>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "inventory/InventoryHost.h"
#include "state/GameManager.h"

namespace kel {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kSelected{1, 0, 0, 1};
const Color kLockedTint{0.6f, 0.6f, 0.6f, 1};
const Color kBackdrop{0, 0, 0, 0.42f};
const Color kClear{0, 0, 0, 0};

// The window's scales below are relative to its native size: the template
// draws the window at 1/95 of its on-screen size, so 95 is the resting look,
// 50 the start of the opening, 80 the dip of the pop and 19 the size of an
// icon in its slot.
constexpr float kOpenFrom = 50, kOpenTo = 95, kPopDip = 80, kFlightScale = 19;
constexpr float kOpenTime = 0.3f, kPopDipTime = 0.1f, kFlightTime = 0.7f, kCountDelay = 0.5f;

// The fourth completed flight brings the meal.

const ItemEntry* listedItem(int itemNo) {
    const ItemEntry* item = itemNo > ITEM_NON ? content().item(itemNo) : nullptr;
    if (!item) log::error("ItemController: " + std::to_string(itemNo) + " names no item; no picture shown");
    return item;
}

}  // namespace

void ItemController::describe(Fields& f) {
    f.add("gameMain", gameMain);
    f.add("defaultItemWindowPos", defaultItemWindowPos);
    f.add("itemCurve", itemCurve);
    f.add("selectingBoxNo", selectingBoxNo);
    f.add("viewingNo", viewingNo);
    f.add("getFlgs", getFlgs);
    f.add("itemLock", itemLock);
    f.add("viewLock", viewLock);
    f.add("itemBtnList", itemBtnList);
    f.add("itemWindowPanel", itemWindowPanel);
    f.add("itemWindow", itemWindow);
    f.add("itemWindowImage", itemWindowImage);
    f.add("closeBtn", closeBtn);
    f.add("clickCnt", clickCnt);
}

void ItemController::methods(Methods& m) {
    m.add("refreshItemController", [this](const CallArg&) { refreshItemController(); });
    m.add("pushItemBtn", [this](const CallArg& a) { pushItemBtn(a.asInt(-1)); });
    m.add("pushCheckItemBtn", [this](const CallArg& a) { pushCheckItemBtn(a.asInt(-1)); });
    m.add("unSelecting", [this](const CallArg&) { unSelecting(); });
    m.add("pushViewWindow", [this](const CallArg&) { pushViewWindow(); });
    m.add("pushViewCloseButton", [this](const CallArg&) { pushViewCloseButton(); });
    m.add("hideCloseBtn", [this](const CallArg&) { hideCloseBtn(); });
    m.add("viewOnLock", [this](const CallArg&) { viewOnLock(); });
    m.add("viewUnLock", [this](const CallArg&) { viewUnLock(); });
    m.add("removeAllItem", [this](const CallArg&) { removeAllItem(); });
}

void ItemController::Awake() {
    // Taken at creation rather than on the first frame: another script's
    // first frame may already open the window, and the home must be known
    // before anything moves it.
    if (itemWindow)
        defaultItemWindowPos = itemWindow->localPosition();
    else
        log::error("ItemController: no itemWindow set; the view window cannot open");
    if (static_cast<int>(itemBtnList.size()) != ITEM_MAX)
        log::error("ItemController: " + std::to_string(itemBtnList.size()) +
                   " slot buttons set, the bar has " + std::to_string(ITEM_MAX));
}

void ItemController::Start() {
    // While the window is up Escape is its close button (or, for an item
    // just gained, the tap that puts it away); either way nothing behind it.
    escape_.start([this] {
        if (!windowShown_) return false;
        if (closeBtn && closeBtn->activeSelf())
            pushViewCloseButton();
        else
            pushViewWindow();
        return true;
    });
    if (World* w = World::current()) gameMain = ObjRef(w->find("GameMain"));
    refreshItemController();
}

// ---------------------------------------------------------------- helpers

std::vector<int>* ItemController::itemList() {
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->items : nullptr;
}

int ItemController::itemCount() {
    std::vector<int>* items = itemList();
    return items ? static_cast<int>(items->size()) : 0;
}

InventoryHost* ItemController::sceneManager() {
    if (!gameMain)
        if (World* w = World::current()) gameMain = ObjRef(w->find("GameMain"));
    InventoryHost* gsm = gameMain ? gameMain->getComponent<InventoryHost>() : nullptr;
    if (!gsm && !warnedNoScene_) {
        warnedNoScene_ = true;
        log::error(
            "ItemController: no GameSceneManager on \"GameMain\"; the scene is not locked by the item "
            "window");
    }
    return gsm;
}

void ItemController::playSound(const std::string& name) {
    if (InventoryHost* gsm = sceneManager())
        gsm->playSound(name);
    else
        Engine::get().audio().play("Sounds/" + name);
}

void ItemController::setSlotColor(int slot, const Color& c) {
    if (slot < 0 || slot >= static_cast<int>(itemBtnList.size()) || !itemBtnList[slot]) return;
    if (auto* img = itemBtnList[slot]->getComponent<Image>()) img->color = c;
}

void ItemController::setSlotsPressable() {
    // Decided afresh from the list each time rather than toggled: the list
    // also grows with no hold of the bar around it (the poles hand their
    // items back, a record is loaded), and a slot greyed while it was empty
    // must take a tap once it shows an item.
    const int count = itemCount();
    for (int k = 0; k < static_cast<int>(itemBtnList.size()); ++k)
        if (GameObject* btn = itemBtnList[k].get())
            if (auto* b = btn->getComponent<Button>()) b->interactable = itemLock == 0 && k < count;
}

void ItemController::setWindowPicture(ITEM_NO itemNo) {
    if (!itemWindowImage) return;
    if (auto* sr = itemWindowImage->getComponent<SpriteRenderer>()) sr->sprite = picturePath(itemNo);
}

void ItemController::setPanelColor(const Color& c) {
    if (!itemWindowPanel) return;
    if (auto* img = itemWindowPanel->getComponent<Image>()) img->color = c;
}

void ItemController::removeFirst(ITEM_NO itemNo) {
    std::vector<int>* items = itemList();
    if (!items) return;
    auto it = std::find(items->begin(), items->end(), static_cast<int>(itemNo));
    if (it != items->end()) items->erase(it);
}

int ItemController::landingSlot() {
    // A seventh entry and later ones stay in the list but have no slot: the
    // bar shows the first six, and they move into view as earlier items are
    // used up. Their flight lands on the last slot, so it always ends on
    // something the player can see.
    int entry = itemCount() - 1 - static_cast<int>(pendingGains_.size());
    return std::clamp(entry, 0, ITEM_MAX - 1);
}

std::string ItemController::iconPath(int itemNo) {
    const ItemEntry* item = listedItem(itemNo);
    return item ? item->icon : std::string();
}

std::string ItemController::picturePath(int itemNo) {
    const ItemEntry* item = listedItem(itemNo);
    return item ? item->picture : std::string();
}

// ---------------------------------------------------------------- the bar

void ItemController::refreshItemController() {
    std::vector<int>* items = itemList();
    int count = items ? static_cast<int>(items->size()) : 0;
    for (int k = 0; k < ITEM_MAX && k < static_cast<int>(itemBtnList.size()); ++k) {
        GameObject* btn = itemBtnList[k].get();
        GameObject* icon = btn ? btn->findChild("itemButtonSprite") : nullptr;
        SpriteRenderer* sr = icon ? icon->getComponent<SpriteRenderer>() : nullptr;
        if (!sr) {
            log::error("ItemController: slot " + std::to_string(k) + " has no itemButtonSprite to draw on");
            continue;
        }
        if (k < count) {
            sr->enabled = true;
            sr->sprite = iconPath((*items)[k]);
        } else {
            sr->enabled = false;
        }
    }
    setSlotsPressable();
}

void ItemController::pushItemBtn(int pushBoxNo) {
    if (viewLock != 0 || itemLock != 0) return;
    if (pushBoxNo < 0 || pushBoxNo >= ITEM_MAX || pushBoxNo >= itemCount()) return;
    clickCnt += 1;
    if (pushBoxNo != selectingBoxNo) {
        unSelecting();
        clickCnt += 1;
        setSlotColor(pushBoxNo, kSelected);
        selectingBoxNo = pushBoxNo;
    }
    playSound("select");
}

void ItemController::pushCheckItemBtn(int pushBoxNo) {
    if (pushBoxNo < 0 || pushBoxNo >= ITEM_MAX || pushBoxNo >= itemCount()) return;
    if (clickCnt == 1 || pushBoxNo != selectingBoxNo) return;
    ITEM_NO item = static_cast<ITEM_NO>((*itemList())[pushBoxNo]);
    if (item == viewingNo) {
        hideViewWindow();
        unSelecting();
        return;
    }
    if (viewingNo != ITEM_NON) hideViewWindow();
    showViewWindow(item);
}

ITEM_NO ItemController::nowSelectingItem() {
    ++selectionReads;
    if (selectingBoxNo == NONSELECT) return ITEM_NON;
    std::vector<int>* items = itemList();
    if (!items || selectingBoxNo < 0 || selectingBoxNo >= static_cast<int>(items->size())) return ITEM_NON;
    return static_cast<ITEM_NO>((*items)[selectingBoxNo]);
}

void ItemController::unSelecting() {
    selectingBoxNo = NONSELECT;
    clickCnt = 0;
    for (int k = 0; k < static_cast<int>(itemBtnList.size()); ++k) setSlotColor(k, kWhite);
}

void ItemController::addItem(ITEM_NO itemNo) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->items.push_back(itemNo);
    gm->SaveGameData();
}

void ItemController::removeItem(ITEM_NO itemNo) {
    removeFirst(itemNo);
    refreshItemController();
    unSelecting();
}

void ItemController::removeItemNoRefresh(ITEM_NO itemNo) {
    removeFirst(itemNo);
    unSelecting();
}

void ItemController::addItemGimic4(ITEM_NO itemNo) {
    if (std::vector<int>* items = itemList()) items->push_back(itemNo);
    refreshItemController();
}

void ItemController::removeItemGimic4(ITEM_NO itemNo) { removeItem(itemNo); }

void ItemController::removeAllItem() {
    if (std::vector<int>* items = itemList()) items->clear();
    unSelecting();
    refreshItemController();
}

void ItemController::ItemOnLock() {
    itemLock += 1;
    // Every time, not only on the first hold: a slot filled meanwhile is
    // greyed too.
    setSlotsPressable();
    for (auto& ref : itemBtnList)
        if (GameObject* btn = ref.get())
            for (auto& child : btn->children())
                if (auto* sr = child->getComponent<SpriteRenderer>()) sr->color = kLockedTint;
}

void ItemController::ItemUnLock() {
    if (itemLock <= 0) {
        log::error("ItemController.ItemUnLock without a matching ItemOnLock; ignored");
        itemLock = 0;
        return;
    }
    itemLock -= 1;
    if (itemLock != 0) return;
    setSlotsPressable();
    for (auto& ref : itemBtnList)
        if (GameObject* btn = ref.get())
            for (auto& child : btn->children())
                if (auto* sr = child->getComponent<SpriteRenderer>()) sr->color = kWhite;
}

// ---------------------------------------------------------------- the window

void ItemController::getItem(ITEM_NO itemNo) {
    if (itemNo <= ITEM_NON || !content().item(itemNo)) {
        log::error("ItemController.getItem: " + std::to_string(itemNo) + " names no item; nothing gained");
        return;
    }
    // One gain is on show at a time: it holds the window, one count of the
    // bar lock and one of the scene lock, and only its flight gives them
    // back. A gain that arrives meanwhile (a script step or a puzzle's reward
    // while the player still looks at the last one) is carried and saved at
    // once and shown when that flight has ended, instead of taking a second
    // count that nothing would ever give back.
    bool waits = gainShown_;
    if (!waits) getFlgs = 1;
    GameManager* gm = GameManager::Instance();
    countFlight((gainShown_ ? 1 : 0) + static_cast<int>(pendingGains_.size()) + 1);
    // The two sets of window bars are carried as one entry.
    if (itemNo == ITEM_TETUGOUSHI && gm && gm->CheckHaveItem(ITEM_TETUGOUSHI)) {
        removeItemNoRefresh(ITEM_TETUGOUSHI);
        addItem(ITEM_TETUGOUSHI2);
    } else {
        addItem(itemNo);
    }
    if (waits) {
        pendingGains_.push_back(itemNo);
        return;
    }
    gainShown_ = true;
    setItemViewWindow(itemNo);
    playSound("getItem");
}

void ItemController::OnDestroy() { escape_.stop(); }

void ItemController::setItemViewWindow(ITEM_NO itemNo) {
    hideCloseBtn();
    ItemOnLock();
    showViewWindow(itemNo);
}

void ItemController::showViewWindow(ITEM_NO itemNo) {
    viewLock += 1;
    setPanelColor(kBackdrop);
    viewingNo = itemNo;
    setWindowPicture(itemNo);
    GameObject* win = itemWindow.get();
    if (win) {
        // Sized and shown at once rather than from the sequence's first
        // step, so a close that comes before that step cannot be undone by it.
        win->setLocalScale({kOpenFrom, kOpenFrom, 0});
        if (itemWindowPanel) itemWindowPanel->setActive(true);
        auto open = tween::scale(win, {kOpenTo, kOpenTo, 0}, kOpenTime);
        open->setEase(Ease::OutExpo);
        auto seq = tween::sequence(win);
        seq->append(open);
        seq->onComplete([this] { viewLock -= 1; });
    } else {
        if (itemWindowPanel) itemWindowPanel->setActive(true);
        viewLock -= 1;
    }
    // Opened over itself (a gain arriving while an item is being looked at)
    // the window still holds the scene only once: one close gives it back.
    bool wasShown = windowShown_;
    windowShown_ = true;
    if (!wasShown)
        if (InventoryHost* gsm = sceneManager()) gsm->onLockWithGrayBtn();
}

void ItemController::hideViewWindow() {
    if (itemWindow) itemWindow->setLocalPosition(defaultItemWindowPos);
    viewingNo = ITEM_NON;
    if (closeBtn) closeBtn->setActive(true);
    if (itemWindowPanel) itemWindowPanel->setActive(false);
    // The scene lock was taken once by the opening; a second close must not
    // release someone else's hold.
    if (!windowShown_) return;
    windowShown_ = false;
    if (InventoryHost* gsm = sceneManager()) gsm->unLock();
}

void ItemController::pushViewWindow() {
    if (viewLock != 0) return;
    if (getFlgs > 0) {
        getFlgs -= 1;
        viewLock = 1;
        setPanelColor(kClear);
        GameObject* win = itemWindow.get();
        GameObject* slot =
            landingSlot() < static_cast<int>(itemBtnList.size()) ? itemBtnList[landingSlot()].get() : nullptr;
        if (!win || !slot) {
            log::error("ItemController: no window or slot to fly to; the item is put away at once");
            getItemAfter();
            Engine::get().timers().delay(gameObject(), kCountDelay, [this] { checkLaunchEvent(); });
            return;
        }
        // The hop rises about a third of the screen's height above the
        // straight path, so the item visibly arcs down into its slot.
        auto shrink = tween::scale(win, {kFlightScale, kFlightScale, kFlightScale}, kFlightTime);
        auto hop = tween::jump(win, slot->position(), kHopHeight, 1, kFlightTime);
        // Both parts span the whole flight, so easing each by the curve eases
        // the flight as a whole.
        shrink->setEase(itemCurve);
        hop->setEase(itemCurve);
        auto seq = tween::sequence(win);
        seq->append(shrink);
        seq->join(hop);
        GameObject* self = gameObject();
        seq->appendCallback([this, self] {
            Engine::get().timers().delay(self, kCountDelay, [this] { checkLaunchEvent(); });
        });
        seq->onComplete([this] { getItemAfter(); });
        return;
    }
    const RecipeEntry* r = content().recipeFor(viewingNo, nowSelectingItem());
    const ItemEntry* product = r ? content().item(r->makes) : nullptr;
    if (!product) return;
    hideCloseBtn();
    ItemOnLock();
    removeItem(static_cast<ITEM_NO>(r->first));
    removeItem(static_cast<ITEM_NO>(r->second));
    viewingNo = static_cast<ITEM_NO>(product->no);
    setWindowPicture(viewingNo);
    playEffectPomp();
    getFlgs = 1;
    gainShown_ = true;
    addItem(viewingNo);
    countFlight(1);
    if (GameManager* gm = GameManager::Instance()) gm->SetEvSwitch(product->sw, GET);
    playSound("success");
}

void ItemController::playEffectPomp() {
    GameObject* win = itemWindow.get();
    if (!win) return;
    // Held from this moment, not from the sequence's first step, so a tap
    // later in this same frame is refused too.
    viewLock += 1;
    auto dip = tween::scale(win, {kPopDip, kPopDip, 0}, kPopDipTime);
    auto back = tween::scale(win, {kOpenTo, kOpenTo, 0}, kOpenTime);
    back->setEase(Ease::OutExpo);
    auto seq = tween::sequence(win);
    seq->append(dip);
    seq->append(back);
    seq->onComplete([this] { viewLock -= 1; });
}

void ItemController::countFlight(int flightsFromNow) {
    // Counted with the gain, in its commit, not after the flight: the record
    // the store holds while the window waits for its tap is then the one the
    // flight ends in. Counted after it, a kill meanwhile kept the item and
    // lost its flight for good, and two such kills put the lunch out of reach.
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->launchCount += 1;
    if (gm->launchCount == GameManager::kLunchFlight) lunchAfterFlights_ = flightsFromNow;
}

void ItemController::checkLaunchEvent() {
    // The lunch comes when the flight that counted the fourth has landed.
    if (lunchAfterFlights_ <= 0 || --lunchAfterFlights_ > 0) return;
    if (GameManager* gm = GameManager::Instance()) gm->SetEvSwitch(EVSW_LANCH_TIME, ON);
    playSound("meshi");
}

void ItemController::getItemAfter() {
    refreshItemController();
    viewLock -= 1;
    ItemUnLock();
    hideViewWindow();
    gainShown_ = false;
    if (pendingGains_.empty()) return;
    ITEM_NO next = pendingGains_.front();
    pendingGains_.erase(pendingGains_.begin());
    getFlgs = 1;
    gainShown_ = true;
    setItemViewWindow(next);
    playSound("getItem");
}

void ItemController::pushViewCloseButton() {
    if (viewLock != 0) return;
    hideViewWindow();
    unSelecting();
}

void ItemController::hideCloseBtn() {
    if (closeBtn) closeBtn->setActive(false);
}

void ItemController::viewOnLock() { viewLock += 1; }
void ItemController::viewUnLock() {
    // Below zero the window would refuse every tap for good.
    if (viewLock <= 0) {
        log::error("ItemController.viewUnLock without a matching viewOnLock; ignored");
        viewLock = 0;
        return;
    }
    viewLock -= 1;
}

void ItemController::waitLock(float time) {
    viewLock += 1;
    ItemOnLock();
    Engine::get().timers().delay(gameObject(), time, [this] {
        viewLock -= 1;
        ItemUnLock();
    });
}

void ItemController::setDefault() {
    if (itemWindow) itemWindow->setLocalPosition(defaultItemWindowPos);
    if (itemWindowPanel) itemWindowPanel->setActive(false);
}

}  // namespace kel
