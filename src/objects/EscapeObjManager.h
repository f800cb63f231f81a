// The script of every tappable thing in an area view. Which thing it is
// comes from `_objId`; when the object is created it brings itself into the
// look the saved progress implies (or removes itself), and a tap on it is
// answered by clickEscapeObj. The controllers of the three puzzle devices
// are escape objects too and hold their win checks.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "scene/EventContainer.h"
#include "state/Enums.h"

#define KEL_OBJ_ID_LIST(X) \
        X(OBJ_ZOUKIN, 0) \
        X(OBJ_HOUKI, 1) \
        X(OBJ_SYOKUJI, 2) \
        X(OBJ_JYAGUCHI, 3) \
        X(OBJ_TETSUGOUSHI, 4) \
        X(OBJ_TATAMI, 5) \
        X(OBJ_TV, 6) \
        X(OBJ_TANA, 7) \
        X(OBJ_TOIRE, 8) \
        X(OBJ_YOGORE, 9) \
        X(OBJ_SHOKUJIGUCHI, 10) \
        X(OBJ_FUTON, 11) \
        X(OBJ_TUMAYOUJI, 12) \
        X(OBJ_YOGORE_ZOOM, 13) \
        X(OBJ_HARI, 14) \
        X(OBJ_SHOKUJIGUCHI_ZOOM, 15) \
        X(OBJ_SYOKUJI_DESK, 16) \
        X(OBJ_OMOCHI, 17) \
        X(OBJ_OHASHI, 18) \
        X(OBJ_NOTE, 19) \
        X(OBJ_NOTE_ZOOM, 20) \
        X(OBJ_TV_ZOOM, 21) \
        X(OBJ_FUTON_ZOOM, 22) \
        X(OBJ_KINOBOU, 23) \
        X(OBJ_JYAGUCHI_ZOOM, 24) \
        X(OBJ_WATER, 25) \
        X(OBJ_TANKU_FUTA, 26) \
        X(OBJ_HIMO, 27) \
        X(OBJ_TETSUGOUSHI_ZOOM, 28) \
        X(OBJ_GIMIC16, 29) \
        X(OBJ_NANKINBOX, 30) \
        X(OBJ_B_TANA, 31) \
        X(OBJ_GIMIC4_1, 32) \
        X(OBJ_GIMIC4_2, 33) \
        X(OBJ_GIMIC4_3, 34) \
        X(OBJ_GIMIC4_4, 35) \
        X(OBJ_GIMIC4_HIKIDASHI, 36) \
        X(OBJ_NANKINBOX_ZOOM, 37) \
        X(OBJ_HASHIGO, 38) \
        X(OBJ_TETSUGOUSHI_B, 39) \
        X(OBJ_TSUKUE, 40) \
        X(OBJ_JYAGUCHI_B, 41) \
        X(OBJ_JYAGUCHI_B_ZOOM, 42) \
        X(OBJ_ANA_B, 43) \
        X(OBJ_GIMIC16_ZOOM, 44) \
        X(OBJ_GIMIC_BAR, 45) \
        X(OBJ_GIMIC_BAR_ZOOM, 46) \
        X(OBJ_GOMIHAKO, 47) \
        X(OBJ_SOTOMADO, 48) \
        X(OBJ_ANA, 49) \
        X(OBJ_GO_SENMENA, 50) \
        X(OBJ_SYOKUJI_ZOOM, 51) \
        X(OBJ_WATOR, 52) \
        X(OBJ_ENPITSU, 53) \
        X(OBJ_NANKIN_JYOU, 54) \
        X(OBJ_ENDING, 55) \
        X(OBJ_OPENING, 56)

namespace kel {

class GameManager;
class GameSceneManager;
class ItemController;

class EscapeObjManager : public Component {
public:
    /// An object that always leads to another view, by a cut or a deep fade.
    struct Way {
        int obj;
        AREA_NO to;
        bool deep;
    };
    enum OBJ_ID : int32_t {
        KEL_OBJ_ID_LIST(KEL_ENUM_ENTRY)
    };
    static constexpr int kObjIdCount = 57;
    /// What `_objId` holds until a template sets it: no escape object.
    static constexpr int kNoObjId = -1;

    /// The value of an OBJ_ID name ("OBJ_HARI") or of its decimal number;
    /// nothing when neither names an escape object.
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
    void clearCheckGimicBar();

    std::vector<int> items_bk;  // the drawer's copy of the item list at entry
    OBJ_ID _objId = static_cast<OBJ_ID>(kNoObjId);

private:
    /// Brings the object into the look the progress implies; false when the
    /// object is not to stay.
    bool checkSetEventAndInit();
    /// The tap response for `_objId`, after the prologue let the tap through.
    void respond();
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
    /// Takes this object's way, if it is one of `ways`; false when it is not.
    bool leadAway(std::span<const Way> ways);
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

KEL_ENUM_NAMES(EscapeObjManager::OBJ_ID, KEL_OBJ_ID_LIST)

}  // namespace kel
