#include "state/GameManager.h"

#include "engine/null/MemoryStore.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wake.h"

namespace kel {
namespace {

constexpr const char* kNowArea = "NOW_AREANO";
constexpr const char* kLastArea = "LAST_AREANO";
constexpr const char* kLaunchCount = "LAUNCH_COUNT";
constexpr const char* kNewGame = "NEWGAME_FLG";
constexpr const char* kFirst = "FIRST_FLG";
constexpr const char* kEventSwitch = "EVENTSWITCH";
constexpr const char* kItems = "ITEMS";

std::shared_ptr<KeyValueStore>& storeSlot() {
    static std::shared_ptr<KeyValueStore> s;
    return s;
}

// There is no remote-configuration service in this build: the fetch answers
// at once with an empty, failed reply, which the game ignores anyway.
void fetchRemoteSettings(
    const GameManager::UserAttributes&, const GameManager::AppAttributes&,
    const std::function<void(const GameManager::RemoteSettingsResponse&)>& onFetchCompleted) {
    if (onFetchCompleted) onFetchCompleted(GameManager::RemoteSettingsResponse{});
}

int readInt(KeyValueStore& s, const char* key, int def) {
    if (!s.exists(key)) return def;
    return s.loadInt(key).value_or(def);
}

// A save written by some other build, or damaged, could hold an area the
// lists have no view for; the starting view is the safe place to be.
AREA_NO readArea(KeyValueStore& s, const char* key) {
    const int start = content().startArea();
    int v = readInt(s, key, start);
    if (!content().area(v)) {
        log::error(std::string("save data: \"") + key + "\" holds " + std::to_string(v) +
                   ", which is no area of the content lists; starting at area " + std::to_string(start));
        return static_cast<AREA_NO>(start);
    }
    return static_cast<AREA_NO>(v);
}

}  // namespace

void GameManager::setStore(std::shared_ptr<KeyValueStore> store) { storeSlot() = std::move(store); }

KeyValueStore& GameManager::store() {
    auto& s = storeSlot();
    if (!s) {
        log::error("GameManager: no save store set; progress will not be kept after this run");
        s = makeMemoryStore();
    }
    return *s;
}

void GameManager::describe(Fields& f) {
    f.add("APPID_IOS", APPID_IOS);
    f.add("nowAreaNo", nowAreaNo);
    f.add("lastAreaNo", lastAreaNo);
    f.add("reviewCount", reviewCount);
    f.add("eventSwitch", eventSwitch);
    f.add("items", items);
    f.add("tyutorialFlg", tyutorialFlg);
    f.add("launchCount", launchCount);
    f.add("firstMessageFlg", firstMessageFlg);
    f.add("rewordFlg", rewordFlg);
    f.add("rewordReciveError", rewordReciveError);
}

void GameManager::Init() {
    if (Engine* eng = Engine::tryGet()) {
        eng->setTargetFrameRate(60);
        eng->setQuitOnBack(true);
    }
    LoadGameData();
    // A world dropped without its destroy hooks (a kill) leaves the listener
    // behind: the handle finds the object gone rather than reach freed memory.
    if (Engine* eng = Engine::tryGet())
        frameEndListener_ = eng->addFrameEndListener([this, me = ObjRef(gameObject())] {
            if (me) onFrameEnd();
        });
    fetchRemoteSettings(UserAttributes{}, AppAttributes{},
                        [this](const RemoteSettingsResponse& r) { ApplyRemoteSettings(r); });
    if (World* w = World::current()) w->dontDestroyOnLoad(gameObject());
}

void GameManager::ApplyRemoteSettings(const RemoteSettingsResponse&) {}

int GameManager::CheckEvSwitch(int eventNo) {
    if (eventNo < 0 || eventNo >= static_cast<int>(eventSwitch.size())) {
        log::error("GameManager.CheckEvSwitch: no switch " + std::to_string(eventNo) + "; answering 0");
        return 0;
    }
    return eventSwitch[eventNo];
}

void GameManager::SetEvSwitch(int eventNo, int param) {
    if (eventNo < 0 || eventNo >= static_cast<int>(eventSwitch.size())) {
        log::error("GameManager.SetEvSwitch: no switch " + std::to_string(eventNo) + "; nothing changed");
        return;
    }
    eventSwitch[eventNo] = param;
    SaveGameData();
}

void GameManager::SetItem(ITEM_NO itemNo) { items.push_back(itemNo); }

bool GameManager::CheckHaveItem(ITEM_NO itemNo) {
    return std::find(items.begin(), items.end(), static_cast<int>(itemNo)) != items.end();
}

// A save that did not reach the store is tried again this often even when the
// player changes nothing, so progress lands soon after space or permission returns.
constexpr int kRetryFrames = 300;

void GameManager::OnDestroy() {
    if (Engine* eng = Engine::tryGet()) eng->removeFrameEndListener(frameEndListener_);
    frameEndListener_ = 0;
    // Quitting between frames: a save asked for outside any held run lands now.
    if (pending_ && holds_ == 0) writeRecord();
}

void GameManager::noticeStore() {
    const KeyValueStore::Block why = store().block();
    if (why == KeyValueStore::Block::None) return;
    const int bit = 1 << static_cast<int>(why);
    if (saidReasons_ & bit) return;
    saidReasons_ |= bit;
    const char* text = kCannotSaveText;
    if (why == KeyValueStore::Block::OtherCopy) {
        text = kOtherCopyText;
        log::error("GameManager: another copy of the game uses this data folder; this one plays without saving");
    } else if (why == KeyValueStore::Block::ChangedElsewhere) {
        text = kChangedElsewhereText;
        log::error("GameManager: the saved progress was changed by something else; it is not written over, "
                   "and this run saves no more");
    } else {
        // One notice for every passing cause: the player can do nothing but wait.
        if (noticeShown_) return;
        noticeShown_ = true;
        log::error("GameManager: progress cannot be saved now; the player is told once");
    }
    if (showSaveNotice) showSaveNotice(text);
}

void GameManager::Update() {
    const KeyValueStore::Block why = store().block();
    if (why != KeyValueStore::Block::None) {
        // Also catches a record whose commit failed around a nested save.
        if (!unsaved_) retryIn_ = kRetryFrames;
        unsaved_ = true;
        noticeStore();
    }
    if (!unsaved_) return;
    // Nothing that happens later in this run lets these save again.
    if (why == KeyValueStore::Block::OtherCopy || why == KeyValueStore::Block::ChangedElsewhere) return;
    if (--retryIn_ > 0) {
        wake::counting();
        if (Engine* e = Engine::tryGet()) wake::at(e->time() + retryIn_ * Engine::kFrameTime);
        return;
    }
    SaveGameData();
}

void GameManager::SaveGameData() {
    savedFirstFlg_ = firstMessageFlg;
    Engine* eng = Engine::tryGet();
    if (holds_ > 0 || (eng && eng->inFrame())) {
        pending_ = true;
        return;
    }
    writeRecord();
}

void GameManager::holdCommits() { ++holds_; }

void GameManager::releaseCommits() {
    if (holds_ == 0) {
        log::error("GameManager: releaseCommits without a matching holdCommits; ignored");
        return;
    }
    if (--holds_ > 0 || !pending_) return;
    Engine* eng = Engine::tryGet();
    if (!eng || !eng->inFrame()) writeRecord();
}

void GameManager::abandonCommits() {
    if (holds_ == 0) return;
    if (--holds_ == 0) pending_ = false;
}

void GameManager::onFrameEnd() {
    if (pending_ && holds_ == 0) writeRecord();
}

void GameManager::writeRecord() {
    pending_ = false;
    KeyValueStore& s = store();
    const bool wasUnsaved = unsaved_;
    // One transaction: a process killed mid-save leaves the old record or
    // the new one, never a mix of both.
    s.begin();
    s.saveInt(kNowArea, nowAreaNo);
    s.saveInt(kLastArea, lastAreaNo);
    s.saveInt(kLaunchCount, launchCount);
    s.saveInt(kNewGame, tyutorialFlg);
    s.saveInt(kFirst, firstMessageFlg);
    // The fourth flight is counted with its gain and its lunch comes when it
    // lands: what is written meanwhile is the record the landing ends in, so
    // a game killed in between has its lunch, which no later flight brings.
    if (launchCount == kLunchFlight && size_t(EVSW_LANCH_TIME) < eventSwitch.size() &&
        eventSwitch[EVSW_LANCH_TIME] == NON) {
        std::vector<int> landed = eventSwitch;
        landed[EVSW_LANCH_TIME] = ON;
        s.saveIntList(kEventSwitch, landed);
    } else {
        s.saveIntList(kEventSwitch, eventSwitch);
    }
    const std::vector<int>* held = itemsToSave ? itemsToSave() : nullptr;
    s.saveIntList(kItems, held ? *held : items);
    s.commit();
    unsaved_ = !s.canSave();
    if (unsaved_) {
        retryIn_ = kRetryFrames;
        noticeStore();
    } else if (wasUnsaved) {
        log::debug("GameManager: the progress that could not be saved is saved now");
    }
}

void GameManager::LoadGameData() {
    KeyValueStore& s = store();
    nowAreaNo = readArea(s, kNowArea);
    lastAreaNo = readArea(s, kLastArea);
    launchCount = readInt(s, kLaunchCount, 0);
    tyutorialFlg = readInt(s, kNewGame, 0);
    firstMessageFlg = s.loadInt(kFirst).value_or(0);
    savedFirstFlg_ = firstMessageFlg;

    std::optional<std::vector<int32_t>> sw;
    if (s.exists(kEventSwitch)) sw = s.loadIntList(kEventSwitch);
    eventSwitch = sw ? std::move(*sw) : std::vector<int>{};
    // Older saves may know fewer switches; a longer list is kept as it is.
    while (eventSwitch.size() < static_cast<size_t>(content().switchCount())) eventSwitch.push_back(NON);

    std::optional<std::vector<int32_t>> it;
    if (s.exists(kItems)) it = s.loadIntList(kItems);
    items.clear();
    if (it) {
        for (int v : *it) {
            // The inventory draws pictures by item number: a value that names
            // no item would show nothing and could never be used up.
            if (v <= ITEM_NON || !content().item(v)) {
                log::error("save data: \"ITEMS\" holds " + std::to_string(v) +
                           ", which is no item of the content lists; left out");
                continue;
            }
            items.push_back(v);
        }
    }
}

void GameManager::resetGameData() {
    // The record of a fresh game, with the opening text's flag as last
    // saved, written whole: the keys of the old game are all written over,
    // so nothing needs deleting, and a store that refuses the write (busy,
    // read-only) still leaves the fresh game in memory.
    const int first = savedFirstFlg_;
    // What loading a store without the game's keys gives.
    nowAreaNo = static_cast<AREA_NO>(content().startArea());
    lastAreaNo = nowAreaNo;
    launchCount = 0;
    tyutorialFlg = 0;
    eventSwitch.assign(static_cast<size_t>(content().switchCount()), NON);
    items.clear();
    firstMessageFlg = first;
    SaveGameData();
}

void GameManager::fullResetGameData() {
    KeyValueStore& s = store();
    s.begin();
    for (const char* key : {kNowArea, kLastArea, kEventSwitch, kItems, kLaunchCount, kNewGame, kFirst})
        s.deleteKey(key);
    s.commit();
    LoadGameData();
    log::debug("fullResetGameData: firstMessageFlg = " + std::to_string(firstMessageFlg));
}

}  // namespace kel
