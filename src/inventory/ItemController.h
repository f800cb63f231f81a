// The inventory of the game scene: six slots that mirror the progress
// record's item list, the selection of one of them, the item lock, and the
// item view window where items are looked at, combined and shown when gained
// before they fly into the bar.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/EscapeResponse.h"
#include "state/Enums.h"

namespace kel {

class GameManager;
class InventoryHost;

class ItemController : public Component {
public:
    /// `selectingBoxNo` while no slot is selected: never a slot index.
    static constexpr int NONSELECT = 999;
    /// Slots in the bar. Inside this class it hides the shipped item count
    /// of the same name, which nothing here needs: items are looked up in the lists.
    static constexpr int ITEM_MAX = 6;

    const char* typeName() const override { return "ItemController"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- the bar ---
    /// Draws each slot's icon from the item list and makes the slots that
    /// show an item pressable (none while the bar is held).
    void refreshItemController();
    void pushItemBtn(int pushBoxNo);
    void pushCheckItemBtn(int pushBoxNo);
    /// The selected item, ITEM_NON when nothing is selected.
    ITEM_NO nowSelectingItem();
    /// How often anything asked nowSelectingItem, in any controller: a tap
    /// during which nobody asked played the same whatever was selected.
    static inline long selectionReads = 0;
    void unSelecting();
    /// Appends and saves; the icon shows at the next redraw.
    void addItem(ITEM_NO itemNo);
    /// Removes the first occurrence, redraws, clears the selection; no save.
    void removeItem(ITEM_NO itemNo);
    void removeItemNoRefresh(ITEM_NO itemNo);
    void addItemGimic4(ITEM_NO itemNo);
    void removeItemGimic4(ITEM_NO itemNo);
    void removeAllItem();
    void ItemOnLock();
    void ItemUnLock();

    // --- the view window ---
    void getItem(ITEM_NO itemNo);
    void setItemViewWindow(ITEM_NO itemNo);
    void showViewWindow(ITEM_NO itemNo);
    void hideViewWindow();
    void pushViewWindow();
    void playEffectPomp();
    void checkLaunchEvent();
    void getItemAfter();
    void pushViewCloseButton();
    void hideCloseBtn();
    void viewOnLock();
    void viewUnLock();
    void waitLock(float time);
    void setDefault();

    /// Icon and window picture of an item as listed ("Images/m_item_05",
    /// "Images/item_23"); empty, after an error line, for a value that names no item.
    static std::string iconPath(int itemNo);
    static std::string picturePath(int itemNo);

    /// Height of the gained item's hop into the bar, in design units.
    static constexpr float kHopHeight = 400.0f;

    // Fields, in the order the data and dumps list them.
    ObjRef gameMain;
    Vec3 defaultItemWindowPos{};
    AnimationCurve itemCurve;
    int selectingBoxNo = NONSELECT;
    ITEM_NO viewingNo = ITEM_NON;
    int getFlgs = 0;
    int itemLock = 0;
    int viewLock = 0;
    std::vector<ObjRef> itemBtnList;
    ObjRef itemWindowPanel;
    ObjRef itemWindow;
    ObjRef itemWindowImage;
    ObjRef closeBtn;
    int clickCnt = 0;

private:
    EscapeResponse escape_;  // the desktop's Escape closes the item window

    std::vector<int>* itemList();
    int itemCount();
    InventoryHost* sceneManager();
    void playSound(const std::string& name);
    void setSlotColor(int slot, const Color& c);
    /// Makes the slots that show an item pressable and greys the rest, or
    /// greys all of them while the bar is held.
    void setSlotsPressable();
    /// Counts the flight of an item just gained, `flightsFromNow` flights
    /// away (its own included): the fourth brings the lunch.
    void countFlight(int flightsFromNow);
    void setWindowPicture(ITEM_NO itemNo);
    void setPanelColor(const Color& c);
    void removeFirst(ITEM_NO itemNo);
    /// The slot a flight lands on: the presented item's entry (the last one
    /// unless more gains wait behind it), or the last slot when the list is
    /// longer than the bar.
    int landingSlot();

    bool windowShown_ = false;           // the open window holds one count of the scene lock
    bool gainShown_ = false;             // a gained or combined item is on show or in flight
    std::vector<ITEM_NO> pendingGains_;  // gained meanwhile; shown one by one after it
    int lunchAfterFlights_ = 0;          // flights until the lunch is heard (0: none owed)
    bool warnedNoScene_ = false;
};

}  // namespace kel
