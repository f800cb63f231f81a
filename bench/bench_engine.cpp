// The CPU cost of one headless frame: the engine's step and the software
// draw of 200 sprites, 50 of them moving under tweens. Also how many frames
// of 1/60 s the headless runner gets through per wall second (x_real_time is
// that over 60), and what a still view costs once nothing on it changes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/files/FolderFileSystem.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Tween.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

namespace fs = std::filesystem;
using namespace kel;

// A flat tile with an outline, like the game's small objects.
const char* kTileSvg =
    "<svg width='64' height='64' viewBox='0 0 64 64' xmlns='http://www.w3.org/2000/svg'>"
    "<rect x='3' y='3' width='58' height='58' rx='6' fill='#b08a5a' stroke='#3a2a18' stroke-width='4'/>"
    "<circle cx='32' cy='32' r='12' fill='#e0c48a' stroke='#3a2a18' stroke-width='3'/></svg>";

// Back and forth for ever: a tween that starts its return when it lands.
void shuttle(ObjRef obj, Vec3 from, Vec3 to, float seconds) {
    if (!obj) return;
    tween::localMove(obj.get(), to, seconds)->setEase(Ease::InOutQuad).onComplete([obj, from, to, seconds] {
        shuttle(obj, to, from, seconds);
    });
}

class Stage {
public:
    Stage(int sprites, int moving) {
        log::setEcho(false);
        root_ = fs::temp_directory_path() / ("kel_bench_engine_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Images");
        fs::create_directories(root_ / "Scenes");
        std::ofstream(root_ / "Images/tile.svg") << kTileSvg;
        std::ofstream(root_ / "Scenes/Bench.json")
            << R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "background": [0.2, 0.2, 0.22, 1]}]}]})";
        files::useFolders(root_.string());
        registerEngineComponents();
        parts_ = makeHeadlessPlatform(0, 0, "");
        engine_ = std::make_unique<Engine>(parts_.renderer.get(), parts_.audio.get(), parts_.events.get());
        engine_->world().loadSceneNow("Bench", LoadMode::Single);
        for (int i = 0; i < sprites; ++i) {
            GameObject* o = engine_->world().createObject("tile" + std::to_string(i));
            Vec3 at{-320.0f + float(i % 14) * 48, 480.0f - float(i / 14) * 64, 0};
            o->setLocalPosition(at);
            auto* sr = o->addComponent<SpriteRenderer>();
            sr->sprite = "Images/tile";
            sr->order = i % 5;
            if (i % 3 == 0) sr->size = {48, 48};  // some stretched, most at their own size
            if (i < moving)
                shuttle(o, at, at + Vec3{float(40 + i % 7 * 10), -float(20 + i % 5 * 12), 0},
                        0.5f + float(i % 4) * 0.25f);
        }
        engine_->step();
        engine_->render(true);  // pictures are loaded on the first draw, not timed
    }
    ~Stage() {
        engine_.reset();
        parts_ = {};
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Engine& engine() { return *engine_; }

private:
    fs::path root_;
    PlatformParts parts_;
    std::unique_ptr<Engine> engine_;
};

using Clock = std::chrono::steady_clock;

void frameCounters(benchmark::State& state, Clock::time_point start, uint64_t drawn) {
    double frames = double(state.iterations());
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (wall <= 0 || frames <= 0) return;
    state.counters["frames_per_s"] = frames / wall;
    state.counters["x_real_time"] = frames / 60.0 / wall;
    state.counters["drawn_share"] = double(drawn) / frames;
}

// Frames of a stage stepped and drawn as the window draws them.
void runDrawnFrames(benchmark::State& state, int sprites, int tweens) {
    Stage stage(sprites, tweens);
    Engine& eng = stage.engine();
    uint64_t before = eng.framesDrawn();
    auto start = Clock::now();
    for (auto _ : state) {
        eng.step();
        benchmark::DoNotOptimize(eng.render());
    }
    frameCounters(state, start, eng.framesDrawn() - before);
}

// One frame of a busy view: logic, tweens and a full software draw.
void BM_HeadlessFrame200Sprites50Tweens(benchmark::State& state) { runDrawnFrames(state, 200, 50); }
BENCHMARK(BM_HeadlessFrame200Sprites50Tweens)->Unit(benchmark::kMicrosecond);

// The logic alone: what a drive script's `wait` costs per frame when nothing is drawn.
void BM_StepOnly200Sprites50Tweens(benchmark::State& state) {
    Stage stage(200, 50);
    Engine& eng = stage.engine();
    auto start = Clock::now();
    for (auto _ : state) eng.step();
    frameCounters(state, start, 0);
}
BENCHMARK(BM_StepOnly200Sprites50Tweens)->Unit(benchmark::kMicrosecond);

// A still view: the frame is built and compared, but not drawn again.
void BM_StillFrame200Sprites(benchmark::State& state) { runDrawnFrames(state, 200, 0); }
BENCHMARK(BM_StillFrame200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
