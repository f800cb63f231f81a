// The player's progress: the area shown, the progress switches, the items
// carried and a few counters. The only holder of progress and the only
// writer of the save store. Every switch change is saved, and the saves of
// one game step land together: the record on disk is always one that a
// moment of play at rest has.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/backend/KeyValueStore.h"
#include "state/Enums.h"
#include "state/SingletonScript.h"

namespace kel {

class GameManager : public SingletonScript<GameManager> {
public:
    // Passed to the remote-configuration request; nothing is sent.
    struct UserAttributes {};
    struct AppAttributes {};
    /// What the remote-configuration service answers; never read.
    struct RemoteSettingsResponse {
        bool ok = false;
    };

    const char* typeName() const override { return "GameManager"; }
    void describe(Fields& f) override;

    std::string APPID_IOS;
    AREA_NO nowAreaNo = AREA_A_WINDOWSIDE;
    AREA_NO lastAreaNo = AREA_A_WINDOWSIDE;
    int reviewCount = 0;
    std::vector<int> eventSwitch = std::vector<int>(EVSW_MAX, NON);
    std::vector<int> items;
    int tyutorialFlg = 0;
    /// Item flights counted (with each gain); the fourth brings the lunch.
    int launchCount = 0;
    static constexpr int kLunchFlight = 4;
    int firstMessageFlg = 0;
    int rewordFlg = 0;
    int rewordReciveError = 0;

    /// The value of a switch; 0 (after an error line) for an index outside the list.
    int CheckEvSwitch(int eventNo);
    /// Sets a switch and saves everything; an index outside the list is logged and ignored.
    void SetEvSwitch(int eventNo, int param);
    /// Appends an item without saving.
    void SetItem(ITEM_NO itemNo);
    bool CheckHaveItem(ITEM_NO itemNo);

    /// Saves the whole record. Asked during a frame (or while commits are
    /// held) it marks the record to save, and the record is written once,
    /// as one transaction, when the frame ends with no hold left: the
    /// several saves of one step (an item gained and its switch, a combine,
    /// a puzzle's reward) never reach the store one by one. Outside a frame
    /// it writes at once.
    void SaveGameData();
    /// Keeps the record from being written until the matching release (a
    /// count): a run of steps over several frames, such as an event script,
    /// lands whole when it is over. Releasing outside a frame writes a
    /// record left to save at once.
    void holdCommits();
    void releaseCommits();
    /// Releases a hold whose run of steps will never end (its scene went
    /// away with the game): the record left to save is not written, so the
    /// store keeps the one from before the run.
    void abandonCommits();
    /// True while a save waits for the end of its step.
    bool commitPending() const { return pending_; }
    /// Items out of the list only for a while (put on the four-pole device's
    /// poles) that a kill must not lose: while set and it answers a list,
    /// saves write that list in place of `items`. Memory is not touched.
    std::function<const std::vector<int>*()> itemsToSave;
    void LoadGameData();
    /// Starts progress afresh but keeps whether the opening text was seen.
    void resetGameData();
    /// Starts everything afresh; the defaults reach the store with the next save.
    void fullResetGameData();

    /// Reply of the remote-configuration fetch: nothing in the game uses it.
    void ApplyRemoteSettings(const RemoteSettingsResponse& response);

    /// The save store the progress is written to; set by the application
    /// before the manager scene loads. Without one a memory store is used.
    static void setStore(std::shared_ptr<KeyValueStore> store);
    static KeyValueStore& store();

    /// What the player is told, once, when progress cannot be saved.
    static constexpr const char* kCannotSaveText =
        N_("進行状況を保存できません\n保存できるようになり次第\n自動で保存します");
    /// Told at start when another copy of the game already plays on the
    /// same data folder: this one plays on without saving.
    static constexpr const char* kOtherCopyText =
        N_("別のウィンドウで\nゲームが起動中です\nこのウィンドウでは\n進行状況を保存しません");
    /// Told when the saved progress was changed by something else while
    /// this copy ran: it is left as it is, and this copy saves no more.
    static constexpr const char* kChangedElsewhereText =
        N_("保存データが別の場所で\n変更されていました\n上書きしないように\nこの後は保存しません");
    /// Shows these texts in the game; set by the application (the
    /// message dialog of the device services). Without it only the log says so.
    static inline std::function<void(const std::string&)> showSaveNotice;

    /// Tells the player once when the store cannot save, and saves again
    /// now and then while a save has not reached the store.
    void Update() override;
    void OnDestroy() override;

protected:
    void Init() override;

private:
    void writeRecord();
    void onFrameEnd();
    /// Tells the player why saving stopped, once for each reason.
    void noticeStore();

    int holds_ = 0;
    bool pending_ = false;
    int frameEndListener_ = 0;
    int savedFirstFlg_ = 0;  // "FIRST_FLG" as of the last save asked for
    int saidReasons_ = 0;    // bit per store state already told to the player
    bool noticeShown_ = false;
    bool unsaved_ = false;  // the last save did not reach lasting storage
    int retryIn_ = 0;       // frames until the next try
};

}  // namespace kel
