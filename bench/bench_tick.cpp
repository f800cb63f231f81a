// One frame of the real game view, not drawn: what every headless frame
// costs (and a still window's tick) with all the objects, components,
// handles and timers a view of the first cell holds. The synthetic frame of
// bench_engine has sprites and tweens only; this one is the game's own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "state/Enums.h"
#include "state/Settings.h"
#include "BenchProgress.h"

namespace {

namespace fs = std::filesystem;
using namespace kel;

void BM_GameViewFrameNotDrawn(benchmark::State& state) {
    log::setEcho(false);
    files::useFolders(KEL_BUILD_DIR "/assets");
    loadSettings("settings.json", "");
    std::string pattern = (fs::temp_directory_path() / "kel-bench-tick-XXXXXX").string();
    const fs::path dataDir = mkdtemp(pattern.data());
    bench::writeProgress(dataDir, AREA_A_WINDOWSIDE);
    app::Options o;
    o.mode = app::Options::Mode::Script;
    o.offline = true;
    o.dataDir = dataDir.string();
    o.headless = true;
    o.lang = "ja";
    {
        auto platform = app::makePlatform(o, true);
        auto session = platform ? std::make_unique<app::Session>(o, platform->renderer(), platform->audio(),
                                                                 platform->events())
                                : nullptr;
        if (!session || !session->start("GameScene")) {
            state.SkipWithError("the game scene did not start");
        } else {
            Engine& eng = session->engine();
            for (int i = 0; i < 120; ++i) eng.step();  // settled: started, faded in
            int objects = 0;
            eng.world().forEachObject([&](GameObject*) { ++objects; });
            for (auto _ : state) eng.step();
            state.counters["objects"] = objects;
            session->quit();
        }
    }
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}
BENCHMARK(BM_GameViewFrameNotDrawn)->Unit(benchmark::kNanosecond);

}  // namespace
