// The script of every tappable thing in an area view. Which thing it is
// comes from `_objId`; when the object is created it brings itself into the
// look the saved progress implies (or removes itself), and a tap on it is
// answered by clickEscapeObj. The controllers of the three puzzle devices
// are escape objects too and hold their win checks.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "scene/EventContainer.h"
#include "state/Enums.h"


namespace kel {

class GameManager;
class GameSceneManager;
class ItemController;

class EscapeObjManager : public Component {
public:
    /// The escape objects the code names; the list of them all, with the
    /// ways and pick-ups that need no code, is the content lists' "objects".
    enum OBJ_ID : int32_t {
        KEL_OBJ_ID_LIST(KEL_ENUM_ENTRY)
    };
    /// What `_objId` holds until a template sets it: no escape object.
    static constexpr int kNoObjId = -1;

    /// The value of an OBJ_ID name ("OBJ_HARI") or of its decimal number;
    /// nothing when neither names a listed escape object.
    static std::optional<int> objIdFromName(const std::string& s);
    /// The name of a value, "" when it names none.
    static std::string objIdName(int value);

    const char* typeName() const override { return "EscapeObjManager"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;
    void OnDestroy() override;

    /// The tap entry point, wired to the object's tap in its template.
    void clickEscapeObj();
    /// Ends a faucet roll; called by the end of the roll animation.
    void resetEventSwitch2();

    // Win checks of the puzzle devices, called by their pieces after every change.
    void clearCheckGimic4();
    void clearCheckGimic16();
    /// The drawer hears each pole take an item from the bar and give it back.
    void poleTook(int item);
    void poleGaveBack(int item);
    void clearCheckGimicBar();

    std::vector<int> items_bk;  // the drawer's copy of the item list at entry
    OBJ_ID _objId = static_cast<OBJ_ID>(kNoObjId);

private:
    /// Brings the object into the look the progress implies; false when the
    /// object is not to stay.
    bool checkSetEventAndInit();
    /// The tap response for `_objId`, after the prologue let the tap through.
    void respond();
    /// The answers the lists give (a way, a pick-up); false when the entry has none.
    bool respondFromList();
    // The answers by where the object stands; each is false for an object
    // that is not its own.
    bool respondFirstCell();
    bool respondNeighbourCell();
    void rollFirstCellFaucet();
    void rollNeighbourCellFaucet();
    void openPadlockBox();

    // The small steps every answer is made of.
    GameManager* progress() const;
    int evSwitch(int sw) const;
    ITEM_NO selected();
    void successEffect();
    void setEffect();
    void take(ITEM_NO item);
    void useUp(ITEM_NO item);
    void setSwitch(int sw, int value);
    void play(const std::string& sound);
    void background(const std::string& name);
    void create(const std::string& templ);
    void destroySelf();
    void goTo(AREA_NO area);
    void goDeepTo(AREA_NO area);
    void queue(std::vector<EventContainer> steps);
    // The roll of a faucet handle, played by the object's Animator.
    bool inRollState() const;
    void startRoll();

    // Queue one area transition step (cut, fade, deep fade).
    void createTran(AREA_NO area_no);
    void createTranFade(AREA_NO area_no);
    void createTranFadeDeep(AREA_NO area_no);

    /// The reward of a solved device: lock, flash, the controller's new look,
    /// then the reward switch and item.
    void playReward(std::function<void()> changeLook, int rewardSwitch, ITEM_NO rewardItem);

    // The drawer of the four-pole device.
    void giveBackPoleItems(GameManager& gm);
    void holdPoleItems(GameManager& gm);
    /// What a player leaving the view now would carry: the bar as it is (a
    /// combination made here changes it) and the items on the poles, in the
    /// order they were carried in, what is new after them.
    std::vector<int> carriedWithPoles(const GameManager& gm) const;
    std::vector<int> onPoles_;  // taken by the poles since entry
    std::vector<int> carried_;  // what the last save asked for

    GameSceneManager* scene() const;
    ItemController* inventory() const;
    void setSpriteShown(bool on);
    void setSprite(const std::string& path);

    ObjRef gameMain;
    ObjRef itemPanel;
    int eventSwitch1 = 0;
    int eventSwitch2 = 0;
    bool touchEnable = true;

    bool setUpDone_ = false;
};

template <>
struct EnumNames<EscapeObjManager::OBJ_ID> {
    static const NameTable& table() { return content().objectNames(); }
};

}  // namespace kel
