// A tour of all 25 views of both cells, the way a player walks them: every
// view entered through the move-down fade, one after another, with every
// frame drawn as the window draws it. Three passes: first visits of a fresh
// install, revisits later in the same run (after the picture budget has let
// earlier views go), and first visits of a later launch (the window's
// picture cache in the data folder is warm by then). Per pass: the longest
// frame of a visit (median over the views and the worst), and the frames
// that ran over one 1/60 s frame, which the window drops. `wall` is wall
// time of step, draw and present; in a window (DISPLAY set, --size 450x720)
// it is the present-to-present gap. Memory: the most picture bytes held, and
// what all 25 views would take with no budget.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlRenderer.h"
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
constexpr int kFramesPerVisit = 36;  // the fade and the frame after it
constexpr double kFrame = 1.0 / 60.0;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Pass {
    std::vector<double> longest;  // ms, one a visit
    int dropped = 0;              // frames over one frame time
    double median() const {
        if (longest.empty()) return 0;
        std::vector<double> v = longest;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double worst() const { return longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end()); }
};

class Tour {
public:
    Tour(const fs::path& dataDir, bool window) {
        static bool once = false;
        if (!once) {
            once = true;
            log::setEcho(false);
            loadSettings("settings.json", "");
        }
        files::useFolders(KEL_BUILD_DIR "/assets", dataDir.string());
        opt_.mode = app::Options::Mode::Script;
        opt_.offline = true;
        opt_.dataDir = dataDir.string();
        opt_.headless = !window;
        opt_.window = window;
        opt_.width = 450;
        opt_.height = 720;
        opt_.lang = "ja";
        platform_ = app::makePlatform(opt_, true);
        if (!platform_) return;
        session_ = std::make_unique<app::Session>(opt_, platform_->renderer(), platform_->audio(),
                                                  platform_->events());
        if (!session_->start("GameScene")) return;
        renderer_ = dynamic_cast<SdlRenderer*>(platform_->renderer());
        frames(40, nullptr);
        ok_ = controller() != nullptr;
    }
    ~Tour() {
        if (session_) session_->quit();
    }
    bool ok() const { return ok_; }
    size_t peakPictureBytes() const { return peak_; }
    void unlimitedPictures() {
        if (renderer_) renderer_->setPictureBudget(~size_t(0));
    }

    GameSceneManager* controller() {
        GameObject* o = session_->engine().world().find("GameMain");
        return o ? o->getComponent<GameSceneManager>() : nullptr;
    }

    void visitAll(Pass& pass) {
        for (int a = 0; a < kAreaCount; ++a) {
            GameSceneManager* gsm = controller();
            if (!gsm) return;
            gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE, a));
            pass.longest.push_back(frames(kFramesPerVisit, &pass) * 1000);
            for (int i = 0; i < 600 && (gsm->_gameLock || !gsm->_eventList.empty()); ++i) frames(1, nullptr);
        }
    }

private:
    double frames(int n, Pass* pass) {
        Engine& eng = session_->engine();
        double longest = 0;
        for (int i = 0; i < n; ++i) {
            double t0 = wallSeconds();
            eng.step();
            eng.render();
            double took = wallSeconds() - t0;
            longest = std::max(longest, took);
            if (pass && took > kFrame) pass->dropped += int(took / kFrame);
            if (renderer_) peak_ = std::max(peak_, renderer_->pictureBytes());
        }
        return longest;
    }

    app::Options opt_;
    std::unique_ptr<app::Platform> platform_;
    std::unique_ptr<app::Session> session_;
    SdlRenderer* renderer_ = nullptr;
    size_t peak_ = 0;
    bool ok_ = false;
};

void report(benchmark::State& state, const char* name, const Pass& p) {
    state.counters[std::string(name) + "_median_ms"] = p.median();
    state.counters[std::string(name) + "_worst_ms"] = p.worst();
    state.counters[std::string(name) + "_dropped"] = p.dropped;
}

void BM_TourAllViews(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb for the window figures");
        return;
    }
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "kel-bench-tour-XXXXXX").string();
        fs::path dir = mkdtemp(pattern.data());
        Pass first, again, later;
        size_t peak = 0;
        {
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window);
            if (!tour.ok()) {
                state.SkipWithError("the game scene did not start");
                return;
            }
            tour.visitAll(first);
            tour.visitAll(again);
            peak = tour.peakPictureBytes();
        }
        {
            fs::remove(dir / "data" / "save.db");
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window);
            if (tour.ok()) tour.visitAll(later);
        }
        size_t all = 0;
        {
            // What every view of both cells takes at this size when nothing is let go.
            fs::remove(dir / "data" / "save.db");
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window);
            if (tour.ok()) {
                tour.unlimitedPictures();
                Pass unbounded;
                tour.visitAll(unbounded);
                all = tour.peakPictureBytes();
            }
        }
        report(state, "first", first);
        report(state, "revisit", again);
        report(state, "relaunch", later);
        state.counters["pictures_MiB"] = double(peak) / (1 << 20);
        state.counters["all_views_MiB"] = double(all) / (1 << 20);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
BENCHMARK(BM_TourAllViews)->ArgName("window")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
