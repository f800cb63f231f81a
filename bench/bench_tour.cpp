// A tour of the views of both cells, the way a player walks them: every
// view the content lists name (a maker's additions too) entered through the
// move-down fade, one after another in the lists' order (the ending's view
// only in the memory pass, see walkedViews). Three passes:
// first visits of a fresh install, revisits later in the same run (in the
// same order, so the picture budget has let each view's pictures go by the
// time it comes round again: least recently used goes first), and first
// visits of a later launch (the picture cache in the data folder is warm by
// then). The run of the first two passes has half the picture budget, so
// that a revisit is a view entered again after its pictures were let go
// (the whole budget may hold every view at 450x720); the later launch has
// all of it, and the most picture bytes held are measured there.
// At three window sizes (width:450, 600, 1080, the game's 5:8 shape): only
// 450x720 ships pre-rasterised pictures, the others rasterise their own
// (in a window off the frame thread, a shipped raster scaled standing in).
// Per pass, per visit, from the fade's first frame to the last:
//
// - headless (window:0): the CPU time of each frame's step and draw. The
//   longest frame of a visit (median over the views, and the worst), and the
//   frames whose work alone overran 1/60 s.
// - in a window (window:1, DISPLAY set): the game's own window (the same
//   platform, renderer set-up and picture cache as a player's) driven by the
//   game's own frame loop, paced by real time. What is timed is the gap
//   between two presents. SDL's renderer is OpenGL over the software
//   rasteriser with vsync asked for, as the game's window asks. Xvfb has no
//   display that ticks: a present waits until about 16 ms after the one
//   before (measured here: 15.5 to 17 ms apart while frames keep up), and a
//   frame that takes longer is presented as soon as it is done, so a gap is
//   the frame's own time, not rounded up to a tick. A gap of n frame slots
//   skipped n - 1 of them: dropped = round(gap / (1/60 s)) - 1, so 16.8 ms
//   drops none and 34 ms drops one. On a display that ticks at 60 Hz a
//   frame later than its tick waits for the next one, so a gap of 23 ms
//   drops one there and none here; the worst gap is printed beside the
//   count for that reason. Every frame of a fade changes the screen, so
//   each one is presented; a frame that showed nothing new would not be,
//   and would count against the game here, never for it. The wait before a
//   visit's first present is not a gap: the view was still until then.
//
// Also: the most picture bytes held, what all the views would take with no
// budget, and how many pictures each pass loaded (rasterised, or decoded
// from the cache or from the rasters that ship) to show whether revisits
// really load again.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameProbe.h"
#include "app/Options.h"
#include "app/HeadlessFrame.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "app/WindowLoop.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/store/SqliteStore.h"
#include "scene/EventContainer.h"
#include "scene/GameSceneManager.h"
#include "state/Content.h"
#include "state/Enums.h"
#include "state/Settings.h"
#include "BenchProgress.h"

namespace {

namespace fs = std::filesystem;
using namespace kel;

// The views a player walks between, by number. The ending's view is left
// out of the passes: entering it plays the finale, which starts the game
// over; only the memory pass (all views, nothing let go) enters it, last.
std::vector<int> walkedViews() {
    std::vector<int> views;
    for (const AreaEntry& a : content().areas())
        if (!a.ending) views.push_back(a.no);
    return views;
}
std::vector<int> allViews() {
    std::vector<int> views = walkedViews();
    for (const AreaEntry& a : content().areas())
        if (a.ending) views.push_back(a.no);
    return views;
}
constexpr int kFramesPerVisit = 36;  // the fade and the frame after it
constexpr double kFrame = 1.0 / 60.0;
constexpr long kLongestVisitPasses = 600;  // a visit that never settles is cut off

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Pass {
    std::vector<double> longest;  // ms, one a visit
    int dropped = 0;              // window: frame slots skipped; headless: frames over 1/60 s
    int mostDropped = 0;          // the most of those in one visit
    int loaded = 0;               // pictures rasterised or decoded from the cache
    int unsettled = 0;            // visits cut off before the game was idle again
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
    Tour(const fs::path& dataDir, bool window, int width) : window_(window) {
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
        opt_.width = width;
        opt_.height = width * 8 / 5;  // the game's own shape
        opt_.lang = "ja";
        platform_ = app::makePlatform(opt_, true);
        if (!platform_) return;
        session_ = std::make_unique<app::Session>(opt_, platform_->renderer(), platform_->audio(),
                                                  platform_->events());
        if (!session_->start("GameScene")) return;
        // Off screen the game's frame answers sizes only; its drawer has the pictures.
        IRenderer* drawing = platform_->renderer();
        if (auto* frame = dynamic_cast<app::HeadlessFrame*>(drawing)) drawing = frame->drawing();
        renderer_ = dynamic_cast<SdlRenderer*>(drawing);
        for (int i = 0; i < 40; ++i) {
            session_->engine().step();
            session_->engine().render();
        }
        ok_ = controller() != nullptr;
    }
    ~Tour() {
        if (session_) session_->quit();
    }
    bool ok() const { return ok_; }
    size_t peakPictureBytes() const { return peak_; }
    size_t pictureBudget() const { return renderer_ ? renderer_->pictureBudget() : 0; }
    void unlimitedPictures() { setPictureBudget(~size_t(0)); }
    void setPictureBudget(size_t bytes) {
        if (renderer_) renderer_->setPictureBudget(bytes);
    }

    void visitAll(Pass& pass) { visitAll(pass, walkedViews()); }
    void visitAll(Pass& pass, const std::vector<int>& views) {
        const int loadedBefore = picturesLoaded();
        if (window_)
            visitInWindow(pass, views);
        else
            visitHeadless(pass, views);
        pass.loaded = picturesLoaded() - loadedBefore;
    }

private:
    GameSceneManager* controller() {
        GameObject* o = session_->engine().world().find("GameMain");
        return o ? o->getComponent<GameSceneManager>() : nullptr;
    }
    bool enter(int area) {
        GameSceneManager* gsm = controller();
        if (!gsm) return false;
        gsm->_eventList.push_back(EventContainer::withInt(EventContainer::EVENT_AREATRAN_FADE, area));
        return true;
    }
    // The fade has run its course and nothing else is under way.
    bool settled() {
        GameSceneManager* gsm = controller();
        return !gsm ||
               (gsm->_gameLock == 0 && gsm->_eventList.empty() && session_->engine().nothingScheduled());
    }
    int picturesLoaded() const {
        return renderer_ ? renderer_->picturesRasterised() + renderer_->picturesFromCache() +
                               renderer_->picturesBaked()
                         : 0;
    }
    void notePictures() {
        if (renderer_) peak_ = std::max(peak_, renderer_->pictureBytes());
    }

    void visitHeadless(Pass& pass, const std::vector<int>& views) {
        Engine& eng = session_->engine();
        for (int a : views) {
            if (!enter(a)) return;
            double longest = 0;
            const int droppedBefore = pass.dropped;
            for (int i = 0; i < kFramesPerVisit; ++i) {
                double t0 = wallSeconds();
                eng.step();
                eng.render();
                double took = wallSeconds() - t0;
                longest = std::max(longest, took);
                if (took > kFrame) ++pass.dropped;
                notePictures();
            }
            pass.longest.push_back(longest * 1000);
            pass.mostDropped = std::max(pass.mostDropped, pass.dropped - droppedBefore);
            long waited = 0;
            for (; waited < kLongestVisitPasses && !settled(); ++waited) {
                eng.step();
                eng.render();
            }
            if (waited == kLongestVisitPasses) ++pass.unsettled;
        }
    }

    // The game's own loop; each visit starts once the last one has settled,
    // as a player's next tap would.
    void visitInWindow(Pass& pass, const std::vector<int>& views) {
        size_t next = 0;
        bool inVisit = false;
        long passes = 0;
        double lastPresent = 0, longest = 0;
        int droppedBefore = 0;
        bool presentedYet = false;
        app::runFrames(*platform_, session_->engine(), [&](long, bool presented) {
            const double now = wallSeconds();
            notePictures();
            if (inVisit) {
                ++passes;
                if (presented) {
                    if (presentedYet) {
                        const double gap = now - lastPresent;
                        longest = std::max(longest, gap);
                        pass.dropped += std::max(0, int(std::lround(gap / kFrame)) - 1);
                    }
                    presentedYet = true;
                    lastPresent = now;
                }
                const bool cutOff = passes >= kLongestVisitPasses;
                if (!(settled() || cutOff)) return true;
                if (cutOff) ++pass.unsettled;
                pass.longest.push_back(longest * 1000);
                pass.mostDropped = std::max(pass.mostDropped, pass.dropped - droppedBefore);
                inVisit = false;
            }
            if (next == views.size()) return false;
            if (!enter(views[next++])) return false;
            inVisit = true;
            passes = 0;
            longest = 0;
            droppedBefore = pass.dropped;
            presentedYet = false;
            return true;
        });
    }

    bool window_;
    app::Options opt_;
    std::unique_ptr<app::Platform> platform_;
    std::unique_ptr<app::Session> session_;
    SdlRenderer* renderer_ = nullptr;
    size_t peak_ = 0;
    bool ok_ = false;
};

void report(benchmark::State& state, const char* name, const Pass& p) {
    const std::string n = name;
    state.counters[n + "_median_ms"] = p.median();
    state.counters[n + "_worst_ms"] = p.worst();
    state.counters[n + "_dropped"] = p.dropped;
    state.counters[n + "_most_dropped"] = p.mostDropped;
    state.counters[n + "_pictures_loaded"] = p.loaded;
    state.counters[n + "_visits"] = double(p.longest.size());
    state.counters[n + "_unsettled"] = p.unsettled;
}

void BM_TourAllViews(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const int width = static_cast<int>(state.range(1));
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb for the window figures");
        return;
    }
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "kel-bench-tour-XXXXXX").string();
        fs::path dir = mkdtemp(pattern.data());
        Pass first, again, later;
        size_t peak = 0, budget = 0, squeezed = 0;
        {
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window, width);
            if (!tour.ok()) {
                state.SkipWithError("the game scene did not start");
                return;
            }
            // Revisits are timed on views whose pictures were let go. The
            // budget may hold every view at this size, and it lets pictures go
            // only as new ones come: this run has half of it from the start,
            // so that walking the views in the same order again finds each
            // one let go (least recently used goes first). Letting go costs
            // the first visits a little, never less.
            budget = tour.pictureBudget();
            squeezed = budget / 2;
            tour.setPictureBudget(squeezed);
            tour.visitAll(first);
            tour.visitAll(again);
        }
        {
            fs::remove(dir / "data" / "save.db");
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window, width);
            if (tour.ok()) tour.visitAll(later);
            peak = tour.peakPictureBytes();  // on the budget as it is
        }
        size_t all = 0;
        if (!window) {
            // What every view of both cells takes at this size when nothing
            // is let go (the window's pictures are the same size).
            fs::remove(dir / "data" / "save.db");
            bench::writeProgress(dir / "data", AREA_TANA);
            Tour tour(dir / "data", window, width);
            if (tour.ok()) {
                tour.unlimitedPictures();
                Pass unbounded;
                tour.visitAll(unbounded, allViews());
                all = tour.peakPictureBytes();
            }
        }
        report(state, "first", first);
        report(state, "revisit", again);
        report(state, "relaunch", later);
        state.counters["pictures_MiB"] = double(peak) / (1 << 20);
        state.counters["picture_budget_MiB"] = double(budget) / (1 << 20);
        state.counters["revisit_budget_MiB"] = double(squeezed) / (1 << 20);
        if (!window) state.counters["all_views_MiB"] = double(all) / (1 << 20);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
// The size that ships pre-rasterised pictures, and two that rasterise their own.
BENCHMARK(BM_TourAllViews)
    ->ArgNames({"window", "width"})
    ->ArgsProduct({{0, 1}, {450, 600, 1080}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
