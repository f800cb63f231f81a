// The game played in-process by the proof tools: one headless session at a
// time on a store the tool holds, touched only through pointer taps the way
// the drive script taps, and read through the drive script's probe.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/backend/KeyValueStore.h"

namespace kel::proof {

class CommitWatch;

/// The progress record as the save store holds it: the seven keys.
struct Record {
    int area = 1, lastArea = 1, launchCount = 0, newGameFlg = 0, firstFlg = 0;
    std::vector<int> switches, items;
    bool operator==(const Record&) const = default;
    std::string key() const;
    /// The key of what the game's future depends on: the flight counter only
    /// matters up to the lunch it triggers at 4, and while every item fits
    /// the bar their order only moves icons, never what a tap can do.
    std::string progressKey() const;
    std::string text() const;  // for reports: area, switches that are set, items
};

/// One thing the player does between two idle moments.
struct Action {
    enum Kind { Tap, MoveDown, BackContinue, Combine } kind = Tap;
    Vec3 point{};                 // Tap: where
    int slot = -1;                // Tap: the slot selected first (-1: none)
    int first = -1, second = -1;  // Combine: the slot shown in the window, the slot selected after
    std::string label;            // what the tap aims at, for reports
};

/// What an action led to once the game was idle again.
struct Outcome {
    bool idle = true;          // false: the game never came back to rest
    bool ending = false;       // the ending view was reached
    bool wasSelected = false;  // an item stayed selected (the player clears it with two taps)
    int selectedSlot = -1;
    bool keptSelection = false;  // left selected on purpose (act's keepSelection)
    std::string why;  // when not idle
    bool askedSelection = true;  // something asked which item was selected meanwhile
};

class Game {
public:
    explicit Game(app::Options options);
    ~Game();

    /// A fresh install: title, new game, the opening text, the guard's words
    /// and the tutorial, until the first cell is idle. False when it was not.
    bool startNewGame();
    /// The game scene on a store holding exactly this record.
    /// The game scene on a store holding exactly this record: a fresh memory
    /// store, or (`keepStore`) the store the game already has.
    bool restore(const Record& r, bool keepStore = false);
    /// The same without a scene load, the way a cut between views rebuilds
    /// one: the record written and read back, the view's objects made anew.
    /// Only from a game scene at rest (else false, nothing touched: restore
    /// then); `sceneLoads` tells how often the full way was needed.
    bool restoreInView(const Record& r);
    /// Restores as cheaply as the game allows: in the view when it can.
    bool restoreQuick(const Record& r);
    long sceneLoads = 0, viewRestores = 0;
    /// The title's continue, after a quit and a new session on the same store.
    bool restartAndContinue(bool kill);
    /// The title's continue on a fresh store holding exactly this record: what
    /// a player finds after a kill left it on disk. False when the game does
    /// not come to rest in its game scene (or continue is greyed).
    bool continueRecord(const Record& r);

    /// Plays an action until the game is idle again. An item left selected
    /// is let go the player's way (clearSelection) unless `keepSelection`
    /// says otherwise: the next tap then selects another slot over it.
    Outcome act(const Action& a, const std::function<bool()>& keepSelection = {});
    /// Lets go of the item selected in `slot` as a player does: the slot
    /// twice (the window opens on it, then closes and lets go).
    Outcome clearSelection(int slot);
    /// Runs frames until idle, answering what waits for a tap (messages, the
    /// tutorial panel, a gained item's window, an inspection window).
    Outcome settle(double seconds = 60);

    /// The actions that make sense now: taps on every escape object and device
    /// piece with every carried item selected or none, move-down, back and
    /// continue, and every ordered pair of carried items combined.
    std::vector<Action> actions(bool withBackContinue = true);

    Record record() const;
    /// The view's own run-time state that a later tap can depend on.
    std::string viewKey() const;
    /// Every escape object's visibility and sprite, and the background.
    std::string viewLook() const;
    /// Every object of every scene (the kept one too) with its fields,
    /// run-time state included: what tells a restore in the view from one
    /// through a load.
    std::string sceneState() const;
    /// Items on the four-pole device's poles right now.
    std::vector<int> itemsOnPoles() const;
    std::optional<int> selected() const;

    Engine& engine() { return session_->engine(); }
    KeyValueStore& store() { return *store_; }
    std::shared_ptr<KeyValueStore> storeHandle() { return store_; }
    void useStore(std::shared_ptr<KeyValueStore> s) {
        store_ = lasting_ = std::move(s);
        watch_ = nullptr;
    }
    /// While on, every store the game makes itself is watched for its commits
    /// (commits(): the watcher of the store in use, or null).
    void watchCommits(bool on) { watching_ = on; }
    CommitWatch* commits() const { return watch_; }
    /// What every store the game makes itself is seen through (tests plant
    /// faults of a store with it); the watcher stays under it, on the store,
    /// and the records the tools place (restores) are written under it too.
    void wrapStores(std::function<std::shared_ptr<KeyValueStore>(std::shared_ptr<KeyValueStore>)> wrap) {
        wrap_ = std::move(wrap);
    }
    /// Design point of a slot, of the move-down button, and so on; nullopt when absent.
    std::optional<Vec3> slotPoint(int k) const;
    std::optional<Vec3> objectPoint(const std::string& what) const;
    void tap(Vec3 p);
    /// Runs `n` frames (fewer if the game quits).
    void frames(int n);
    /// Runs frames up to the next one where something happens, and that
    /// one, at most `most` in all: the frames between only move the clock,
    /// so they cost next to nothing (Engine::skipQuietFrames). Returns how
    /// many ran; a recording counts every one.
    long stepOn(long most);
    bool startSession(const std::string& firstScene);
    void endSession(bool kill);

private:
    std::shared_ptr<KeyValueStore> freshStore();
    Outcome playAction(const Action& a);
    Outcome finishAction(Outcome o, const std::function<bool()>& keepSelection);
    long readsBefore_ = 0;
    app::Options options_;
    std::unique_ptr<app::Platform> platform_;
    std::unique_ptr<app::Session> session_;
    std::shared_ptr<KeyValueStore> store_;
    bool watching_ = false;
    std::shared_ptr<KeyValueStore> lasting_;  // store_ without what wrapStores puts over it
    CommitWatch* watch_ = nullptr;             // inside store_'s chain
    std::function<std::shared_ptr<KeyValueStore>(std::shared_ptr<KeyValueStore>)> wrap_;
};

/// The items the switches say the player still has (taken, not used up in
/// place, not gone into a product) that `held` (the bar and the poles) lacks.
std::vector<int> lostItems(const Record& r, const std::vector<int>& held);

/// Writes a record into a store, as --write-save would.
void writeRecord(KeyValueStore& store, const Record& r);
Record readRecord(KeyValueStore& store);
std::string itemName(int item);

/// While set, every tap and frame the game is played with is also written
/// as drive-script lines, so a path found in-process replays with kelvarro.
void startRecording(std::vector<std::string>* lines);
void stopRecording();

}  // namespace kel::proof
