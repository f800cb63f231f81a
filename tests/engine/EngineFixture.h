// A windowless engine on a scratch asset folder, and a small recording
// component, shared by the engine's tests. Each test gets its own folder so
// that the template cache never hands one test another test's data.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/FolderFileSystem.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace kel::testing {

/// What recorders saw, in order: "Name:awake", "Name:tap:crate", ...
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

inline bool journalHas(const std::string& entry) {
    auto& j = journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
}

/// Writes down its lifecycle and every handler call it receives, and holds
/// references and a curve so the loader's reading of them can be seen.
#define KEL_TEST_MOOD_LIST(X) X(CALM, 0) X(ANGRY, 2)

class Recorder : public Component {
public:
    enum Mood : int32_t { KEL_TEST_MOOD_LIST(KEL_ENUM_ENTRY) };
    const char* typeName() const override { return "Recorder"; }
    void describe(Fields& f) override {
        f.add("label", label);
        f.add("target", target);
        f.add("targets", targets);
        f.add("curve", curve);
        f.add("count", count);
        f.add("mood", mood);
    }
    void methods(Methods& m) override {
        m.add("hit", [this](const CallArg& a) { note("hit:" + a.asString()); });
        m.add("stateEnded", [this](const CallArg&) { note("stateEnded"); });
    }
    void Awake() override {
        note("awake");
        awakeSawTarget = target.get() != nullptr;
    }
    void Start() override { note("start"); }
    void Update() override { ++updates; }
    void OnDestroy() override { note("destroy"); }

    void note(const std::string& what) {
        journal().push_back((label.empty() ? gameObject()->name() : label) + ":" + what);
    }

    std::string label;
    Mood mood = CALM;
    ObjRef target;
    std::vector<ObjRef> targets;
    AnimationCurve curve;
    int count = 0;
    int updates = 0;
    bool awakeSawTarget = false;
};

}  // namespace kel::testing
namespace kel {
KEL_ENUM_NAMES(testing::Recorder::Mood, KEL_TEST_MOOD_LIST)
}  // namespace kel
namespace kel::testing {

inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        root_ = std::filesystem::temp_directory_path() /
                ("kel_engine_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(root_ / "Scenes");
        std::filesystem::create_directories(root_ / "Prefabs");
        files::useFolders(root_.string());
        registerEngineComponents();
        registerComponent<Recorder>("Recorder");
        log::clear();
        journal().clear();
        eng_ = std::make_unique<Engine>(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        eng_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void writeFile(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    void writeScene(const std::string& name, const std::string& json) {
        writeFile("Scenes/" + name + ".json", json);
    }
    void writePrefab(const std::string& name, const std::string& json) {
        writeFile("Prefabs/" + name + ".json", json);
    }
    /// Writes a scene of these objects (a JSON list body) and loads it as the only scene.
    void loadObjects(const std::string& objects, const std::string& name = "Test") {
        writeScene(name, "{\"objects\": [" + objects + "]}");
        ASSERT_TRUE(world().loadSceneNow(name, LoadMode::Single));
    }

    Engine& eng() { return *eng_; }
    World& world() { return eng_->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng_->step();
    }
    GameObject* find(const std::string& name) { return world().find(name); }
    template <class T>
    T* comp(const std::string& objName) {
        GameObject* o = find(objName);
        return o ? o->getComponent<T>() : nullptr;
    }

    // Pointer events at design points, each on its own frame as a finger gives them.
    void pressAt(Vec3 p) {
        Vec2 s = eng_->worldToScreen(p);
        eng_->input().push({AppEvent::PointerDown, s.x, s.y});
        eng_->step();
    }
    void releaseAt(Vec3 p) {
        Vec2 s = eng_->worldToScreen(p);
        eng_->input().push({AppEvent::PointerUp, s.x, s.y});
        eng_->step();
    }
    void tapAt(Vec3 p) {
        pressAt(p);
        releaseAt(p);
    }

    /// The first log line holding every one of these pieces, or "".
    static std::string logLineWith(const std::vector<std::string>& pieces) {
        for (const std::string& line : log::lines()) {
            bool all = true;
            for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
            if (all) return line;
        }
        return {};
    }
    static std::string allLog() {
        std::string s;
        for (auto& l : log::lines()) s += l + "\n";
        return s;
    }

    std::filesystem::path root_;
    std::unique_ptr<Engine> eng_;
};

}  // namespace kel::testing
