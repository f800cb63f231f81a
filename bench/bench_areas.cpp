// Entering each of the 25 views through the move-down fade, with every frame
// drawn: the longest frame (CPU time of the frame's step and draw) from the
// move until the fade has cleared. "first" is the first visit of a fresh run,
// so the view's pictures are read and rasterised during the swap; "cached"
// is a later visit of the same run. Each iteration's figure is its longest
// frame; the counters give the median and the worst over the iterations. A
// table of both, view by view, is printed at the end.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "platform/store/SqliteStore.h"
#include "scene/EventContainer.h"
#include "scene/GameSceneManager.h"
#include "state/Enums.h"
#include "state/Settings.h"
#include "BenchProgress.h"

namespace {

namespace fs = std::filesystem;
using namespace kel;

constexpr int kAreaCount = 25;
// The fade covers and clears in 0.4 s; a little more catches the frame after.
constexpr int kFramesPerVisit = 36;
// Warm-up frames before a measured move: the game scene is opened straight
// away, and its bar, buttons and base view are drawn and cached by then.
constexpr int kSettleFrames = 40;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kel-bench-areas-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Where a measured visit starts from: a view whose pictures no other view
// shares, so a first visit of the target still reads all of its own.
int baseFor(int area) { return area == AREA_TANA ? AREA_A_TUTRIALROOM : AREA_TANA; }

app::Options options(const fs::path& dataDir) {
    static bool once = false;
    if (!once) {
        once = true;
        log::setEcho(false);
        files::useFolders(KEL_BUILD_DIR "/assets");
        loadSettings("settings.json", "");
    }
    app::Options o;
    o.mode = app::Options::Mode::Script;
    o.offline = true;  // the figures are the game's, not a network's
    o.dataDir = dataDir.string();
    o.headless = true;
    o.lang = "ja";
    return o;
}

// One run of the game scene on a fresh platform: its picture cache starts empty.
class Run {
public:
    Run(const fs::path& dataDir, int startArea) : opt_(options(dataDir)) {
        bench::writeProgress(dataDir, startArea);
        platform_ = app::makePlatform(opt_, true);
        if (!platform_) return;
        session_ = std::make_unique<app::Session>(opt_, platform_->renderer(), platform_->audio(),
                                                  platform_->events());
        if (!session_->start("GameScene")) return;
        frames(kSettleFrames);
        ok_ = controller() != nullptr;
    }
    ~Run() {
        if (session_) session_->quit();
    }
    bool ok() const { return ok_; }

    GameSceneManager* controller() {
        GameObject* o = session_->engine().world().find("GameMain");
        return o ? o->getComponent<GameSceneManager>() : nullptr;
    }

    // Plays n frames, each drawn as the window draws it (when something
    // changed); the longest one's CPU time in seconds.
    double frames(int n) {
        Engine& eng = session_->engine();
        double longest = 0;
        for (int i = 0; i < n; ++i) {
            double t0 = threadCpuSeconds();
            eng.step();
            eng.render();
            longest = std::max(longest, threadCpuSeconds() - t0);
        }
        return longest;
    }

    // The move-down arrow's own step: one fade to the area.
    double enter(int area) {
        GameSceneManager* gsm = controller();
        if (!gsm) return 0;
        gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE, area));
        double longest = frames(kFramesPerVisit);
        // Whatever the view's set-up queued (the ending's script) is let run
        // out before the next move, so the next fade is not held behind it.
        for (int i = 0; i < 600 && (gsm->_gameLock || !gsm->_eventList.empty()); ++i) frames(1);
        return longest;
    }

private:
    app::Options opt_;
    std::unique_ptr<app::Platform> platform_;
    std::unique_ptr<app::Session> session_;
    bool ok_ = false;
};

struct Figures {
    std::string name;  // copied while the run is on: the table prints at exit
    std::vector<double> ms;
    double median() const {
        if (ms.empty()) return 0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};
// Defined before the table below, so they outlive its printing at exit.
std::map<int, Figures> gFirst, gCached;
std::map<int, Figures>& firstVisits() { return gFirst; }
std::map<int, Figures>& cachedVisits() { return gCached; }

void report(benchmark::State& state, const Figures& f) {
    state.counters["median_ms"] = f.median();
    state.counters["worst_ms"] = f.worst();
}

void BM_EnterAreaFirstVisit(benchmark::State& state) {
    int area = int(state.range(0));
    Figures& f = firstVisits()[area];
    f.name = areaName(area);
    for (auto _ : state) {
        TempDir dir;
        Run run(dir.path / "data", baseFor(area));
        if (!run.ok()) {
            state.SkipWithError("the game scene did not start");
            return;
        }
        double s = run.enter(area);
        state.SetIterationTime(s);
        f.ms.push_back(s * 1000);
    }
    report(state, f);
}

void BM_EnterAreaCachedVisit(benchmark::State& state) {
    int area = int(state.range(0));
    Figures& f = cachedVisits()[area];
    f.name = areaName(area);
    TempDir dir;
    Run run(dir.path / "data", baseFor(area));
    if (!run.ok()) {
        state.SkipWithError("the game scene did not start");
        return;
    }
    run.enter(area);
    for (auto _ : state) {
        run.enter(baseFor(area));
        double s = run.enter(area);
        state.SetIterationTime(s);
        f.ms.push_back(s * 1000);
    }
    report(state, f);
}

void areas(benchmark::internal::Benchmark* b) {
    for (int a = 0; a < kAreaCount; ++a) b->Arg(a);
    b->ArgName("area");
}

BENCHMARK(BM_EnterAreaFirstVisit)
    ->Apply(areas)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_EnterAreaCachedVisit)
    ->Apply(areas)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Printed once every benchmark has run: the two figures side by side.
struct Table {
    ~Table() {
        if (firstVisits().empty() && cachedVisits().empty()) return;
        std::printf(
            "\nLongest frame entering each view through the fade (CPU ms, median of the runs / worst)\n");
        std::printf("%-6s %-22s %18s %18s\n", "area", "name", "first visit", "cached visit");
        for (int a = 0; a < kAreaCount; ++a) {
            auto cell = [](const std::map<int, Figures>& m, int k) {
                char buf[40];
                auto it = m.find(k);
                if (it == m.end() || it->second.ms.empty()) return std::string("-");
                std::snprintf(buf, sizeof buf, "%7.2f / %7.2f", it->second.median(), it->second.worst());
                return std::string(buf);
            };
            if (!firstVisits().count(a) && !cachedVisits().count(a)) continue;
            std::string name;
            for (const auto* m : {&firstVisits(), &cachedVisits()})
                if (auto it = m->find(a); it != m->end() && name.empty()) name = it->second.name;
            std::printf("%-6d %-22s %18s %18s\n", a, name.c_str(), cell(firstVisits(), a).c_str(),
                        cell(cachedVisits(), a).c_str());
        }
    }
} table;

}  // namespace
