// Shared set-up of the state tests: a headless engine on a private assets
// folder (the real manager scene and dialog template plus a small room of
// our own to change scenes into), and a save store that records every call.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/null/MemoryStore.h"
#include "services/ServiceComponents.h"
#include "state/GameManager.h"
#include "state/StateComponents.h"

namespace kel::testing {

/// A memory store that writes down what it is asked to do, and at which
/// transaction depth each write happened.
class RecordingStore final : public KeyValueStore {
public:
    struct Op {
        std::string what;  // "save", "delete", "begin", "commit"
        std::string key;
        int depth = 0;
    };
    bool exists(const std::string& key) override {
        ++reads;
        return inner_->exists(key);
    }
    std::optional<int32_t> loadInt(const std::string& key) override {
        ++reads;
        return inner_->loadInt(key);
    }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        ++reads;
        return inner_->loadIntList(key);
    }
    void saveInt(const std::string& key, int32_t v) override {
        ops.push_back({"save", key, depth_});
        inner_->saveInt(key, v);
    }
    void saveIntList(const std::string& key, const std::vector<int32_t>& v) override {
        ops.push_back({"save", key, depth_});
        inner_->saveIntList(key, v);
    }
    void deleteKey(const std::string& key) override {
        ops.push_back({"delete", key, depth_});
        inner_->deleteKey(key);
    }
    void begin() override {
        ops.push_back({"begin", "", depth_++});
        inner_->begin();
    }
    void commit() override {
        ops.push_back({"commit", "", --depth_});
        inner_->commit();
    }
    std::vector<std::pair<std::string, std::variant<int32_t, std::vector<int32_t>>>> all() override {
        return inner_->all();
    }

    /// Keys saved, in order, since the ops were last cleared.
    std::vector<std::string> savedKeys() const {
        std::vector<std::string> out;
        for (auto& o : ops)
            if (o.what == "save") out.push_back(o.key);
        return out;
    }
    int depth() const { return depth_; }
    /// While false the store says it cannot save (a full disk, say).
    bool saving = true;
    bool canSave() override { return saving; }
    /// Why it cannot save, when that is more than a passing cause.
    Block blockedAs = Block::Unwritable;
    Block block() override { return saving ? Block::None : blockedAs; }

    std::vector<Op> ops;
    int reads = 0;

private:
    std::unique_ptr<KeyValueStore> inner_ = makeMemoryStore();
    int depth_ = 0;
};

inline const std::vector<std::string> kSevenKeys = {
    "NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG", "FIRST_FLG", "EVENTSWITCH", "ITEMS"};

inline bool logged(const std::string& text) {
    for (auto& l : log::lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

inline int countLogged(const std::string& text) {
    int n = 0;
    for (auto& l : log::lines())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

/// The private assets folder, made once per test binary.
inline const std::string& testAssetsRoot() {
    static const std::string root = [] {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("kel_state_assets_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Scenes");
        fs::create_directories(dir / "Prefabs");
        fs::path src = fs::path(KEL_SOURCE_DIR) / "assets";
        fs::copy_file(src / "Scenes/ManagerScene.json", dir / "Scenes/ManagerScene.json",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(src / "Prefabs/MessageDialog.json", dir / "Prefabs/MessageDialog.json",
                      fs::copy_options::overwrite_existing);
        std::ofstream(dir / "Scenes/StateTestRoom.json") << R"({"objects": [
            {"name": "RoomMarker", "components": []}
        ]})";
        return dir.string();
    }();
    return root;
}

/// A headless engine with the state and service types registered and a
/// fresh recording store set.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(testAssetsRoot());
        ads::setNetwork(&ads::standInNetwork());
        log::clear();
        registerEngineComponents();
        registerStateComponents();
        registerServiceComponents();
        store = std::make_shared<RecordingStore>();
        GameManager::setStore(store);
        eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        eng.reset();
        GameManager::setStore(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->step();
    }
    void tap(GameObject* obj) {
        ASSERT_NE(obj, nullptr);
        Vec2 s = eng->worldToScreen(obj->position());
        eng->input().push({AppEvent::PointerDown, s.x, s.y});
        eng->step();
        eng->input().push({AppEvent::PointerUp, s.x, s.y});
        eng->step();
    }

    std::shared_ptr<RecordingStore> store;
    std::unique_ptr<Engine> eng;
};

}  // namespace kel::testing
