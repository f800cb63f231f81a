// One save of the progress record (seven keys in one transaction) on a real
// file, and the open at start-up. Google Benchmark prints the mean; each save
// is also timed on its own so the median and the 99th percentile are printed
// as counters (p50_us, p99_us, max_us).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "engine/Log.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kel-bench-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

constexpr std::array<const char*, 5> kIntKeys = {"NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG",
                                                 "FIRST_FLG"};

void saveRecord(kel::KeyValueStore& store, int32_t area, const std::vector<int32_t>& switches,
                const std::vector<int32_t>& items) {
    store.begin();
    for (const char* key : kIntKeys) store.saveInt(key, area);
    store.saveIntList("EVENTSWITCH", switches);
    store.saveIntList("ITEMS", items);
    store.commit();
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

void BM_SaveProgressRecord(benchmark::State& state) {
    TempDir dir;
    auto store = kel::openSqliteStore(dir.path);
    std::vector<int32_t> switches(29, 0);
    std::vector<int32_t> items;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int32_t n = 0;
    for (auto _ : state) {
        // Change the record the way play does: a switch moves, an item comes or goes.
        ++n;
        switches[static_cast<size_t>(n % 29)] = n % 4;
        if (items.size() < 6)
            items.push_back(n % 24);
        else
            items.clear();
        const auto start = Clock::now();
        saveRecord(*store, n % 25, switches, items);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_SaveProgressRecord)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A save while another program holds the file's write lock (as a shell in a
// write transaction does): it must fail at once, leaving the record to a
// later frame, never wait on the lock.
void BM_SaveWhileTheFileIsHeld(benchmark::State& state) {
    TempDir dir;
    kel::log::setEcho(false);
    auto store = kel::openSqliteStore(dir.path, false);
    std::vector<int32_t> switches(29, 0);
    saveRecord(*store, 1, switches, {});
    auto holder = kel::openSqliteStore(dir.path, false);
    holder->begin();
    holder->saveInt("NOW_AREANO", 2);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        saveRecord(*store, 3, switches, {});
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    holder->commit();
    reportPercentiles(state, micros);
    state.counters["saved"] = store->canSave() ? 1 : 0;
}
BENCHMARK(BM_SaveWhileTheFileIsHeld)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Start-up: open the file (with its checks) and load the seven keys.
void BM_OpenAndLoad(benchmark::State& state) {
    TempDir dir;
    saveRecord(*kel::openSqliteStore(dir.path), 3, std::vector<int32_t>(29, 1), {1, 2, 3});
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto store = kel::openSqliteStore(dir.path);
        for (const char* key : kIntKeys) benchmark::DoNotOptimize(store->loadInt(key));
        benchmark::DoNotOptimize(store->loadIntList("EVENTSWITCH"));
        benchmark::DoNotOptimize(store->loadIntList("ITEMS"));
        store.reset();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_OpenAndLoad)->Unit(benchmark::kMicrosecond);

// The store's "opened" line on every open would swamp the figures.
const bool kQuiet = (kel::log::setEcho(false), true);

}  // namespace
