// One SaveGameData of the game's progress service on the real store file in
// a temporary data folder: median and 99th percentile of single saves.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/store/SqliteStore.h"
#include "state/GameManager.h"
#include "state/StateComponents.h"

namespace {

void BM_SaveGameData(benchmark::State& state) {
    namespace fs = std::filesystem;
    kel::log::setEcho(false);
    std::string pattern = (fs::temp_directory_path() / "kel-bench-save-XXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    {
        // The progress record's switches and items are as many as the
        // content lists name, read from the game's assets.
        kel::files::useFolders(KEL_BUILD_DIR "/assets");
        kel::registerEngineComponents();
        kel::registerStateComponents();
        kel::GameManager::setStore(std::shared_ptr<kel::KeyValueStore>(kel::openSqliteStore(dir).release()));
        kel::Engine eng(nullptr, nullptr, nullptr);
        kel::GameObject* obj = eng.world().createObject("GameManager");
        auto* gm = obj->addComponent<kel::GameManager>();
        gm->InitIfNeeded();
        std::vector<double> micros;
        int n = 0;
        for (auto _ : state) {
            gm->eventSwitch[size_t(n % 29)] = n % 4;
            gm->items.assign(size_t(n % 6), n % 23 + 1);
            auto t0 = std::chrono::steady_clock::now();
            gm->SaveGameData();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            ++n;
        }
        std::sort(micros.begin(), micros.end());
        auto at = [&](double q) { return micros[size_t(q * double(micros.size() - 1))]; };
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = micros.back();
        kel::GameManager::setStore(nullptr);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveGameData)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
