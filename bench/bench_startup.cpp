// Start-up and pace. How long from the start of the game process to its
// first drawn frame (the real binary with a one-line script, timed until its
// screenshot appears), the same for the tests' proof scene inside this
// process (platform, session, first frame), and how many 1/60 s frames the
// headless runner plays per wall second (x_real_time: that over 60).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Registry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kel;

fs::path sourceDir() { return fs::path(__FILE__).parent_path().parent_path(); }

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag) {
        path = fs::temp_directory_path() / ("kel_bench_" + tag + "_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The proof scene names its director; here only its fields matter, so the
// scene loads whole and draws what the tests see.
class ProofDirectorFields : public Component {
public:
    const char* typeName() const override { return "ProofDirector"; }
    void describe(Fields& f) override {
        f.add("hint", hint);
        f.add("key", key);
        f.add("nextScene", nextScene);
        f.add("fadeSpeed", fadeSpeed);
    }
    ObjRef hint, key;
    std::string nextScene;
    float fadeSpeed = 2;
};

app::Options proofOptions(const fs::path& dataDir) {
    log::setEcho(false);
    registerComponent<ProofDirectorFields>("ProofDirector");
    files::useFolders((sourceDir() / "tests/data/proof").string());
    app::Options o;
    o.mode = app::Options::Mode::Script;
    o.offline = true;  // the figures are the game's, not a network's
    o.dataDir = dataDir.string();
    o.headless = true;
    o.lang = "ja";
    return o;
}

/// Runs the game binary with these arguments, its output thrown away.
/// Returns the time until `marker` appears (or the process ends) and the
/// time until it ends, in seconds, and its exit status.
struct RunTimes {
    double toMarker = 0, toExit = 0;
    int status = -1;
};
RunTimes runGame(const std::vector<std::string>& args, const fs::path& marker) {
    RunTimes t;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    std::error_code ec;
    fs::remove(marker, ec);
    auto t0 = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) return t;
    bool seen = false;
    int status = 0;
    for (;;) {
        if (!seen && fs::exists(marker, ec)) {
            seen = true;
            t.toMarker = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    t.toExit = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!seen) t.toMarker = t.toExit;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

const std::string kGame = KEL_BUILD_DIR "/kelvarro";

// The title-screen budget: process start to the first frame on screen.
void BM_GameProcessToFirstFrame(benchmark::State& state) {
    TempDir dir("first_frame");
    fs::path shot = dir.path / "first.png";
    std::ofstream(dir.path / "first.drive") << "screenshot " << shot.string() << "\n";
    double toExit = 0;
    for (auto _ : state) {
        RunTimes t = runGame({kGame, "--script", (dir.path / "first.drive").string(), "--data-dir",
                              (dir.path / "data").string(), "--headless"},
                             shot);
        if (t.status != 0) {
            state.SkipWithError(("the game exited with " + std::to_string(t.status) +
                                 " before its first frame (is its first scene built?)")
                                    .c_str());
            break;
        }
        state.SetIterationTime(t.toMarker);
        toExit += t.toExit;
    }
    if (state.iterations() > 0) state.counters["to_exit_ms"] = toExit * 1000 / double(state.iterations());
}
BENCHMARK(BM_GameProcessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A whole minute of game clock in the real binary, headless.
void BM_GameHeadlessMinute(benchmark::State& state) {
    TempDir dir("minute");
    fs::path marker = dir.path / "never";
    std::ofstream(dir.path / "minute.drive") << "wait 60\n";
    double wall = 0;
    for (auto _ : state) {
        RunTimes t = runGame({kGame, "--script", (dir.path / "minute.drive").string(), "--data-dir",
                              (dir.path / "data").string(), "--headless"},
                             marker);
        if (t.status != 0) {
            state.SkipWithError(("the game exited with " + std::to_string(t.status)).c_str());
            break;
        }
        state.SetIterationTime(t.toExit);
        wall += t.toExit;
    }
    if (wall > 0) {
        double frames = 3600.0 * double(state.iterations());
        state.counters["frames_per_s"] = frames / wall;
        state.counters["x_real_time"] = frames / 60.0 / wall;
    }
}
BENCHMARK(BM_GameHeadlessMinute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The proof scene in this process: platform and session up, first frame drawn.
void BM_ProofSceneToFirstFrame(benchmark::State& state) {
    TempDir dir("proof_first");
    app::Options o = proofOptions(dir.path / "data");
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto platform = app::makePlatform(o, true);
        if (!platform) {
            state.SkipWithError("no headless platform");
            break;
        }
        auto session =
            std::make_unique<app::Session>(o, platform->renderer(), platform->audio(), platform->events());
        if (!session->start("TitleScene")) {
            state.SkipWithError("the proof scene did not load");
            break;
        }
        session->engine().step();
        session->engine().render(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        session->quit();
    }
}
BENCHMARK(BM_ProofSceneToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Frames of the proof scene, drawn when they change, as the drive script plays them.
void BM_ProofSceneHeadlessPace(benchmark::State& state) {
    TempDir dir("proof_pace");
    app::Options o = proofOptions(dir.path / "data");
    auto platform = app::makePlatform(o, true);
    app::Session session(o, platform->renderer(), platform->audio(), platform->events());
    if (!session.start("TitleScene")) {
        state.SkipWithError("the proof scene did not load");
        return;
    }
    Engine& eng = session.engine();
    eng.render(true);
    auto start = Clock::now();
    for (auto _ : state) {
        eng.step();
        benchmark::DoNotOptimize(eng.render());
    }
    double frames = double(state.iterations());
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (wall > 0) {
        state.counters["frames_per_s"] = frames / wall;
        state.counters["x_real_time"] = frames / 60.0 / wall;
    }
    session.quit();
}
BENCHMARK(BM_ProofSceneHeadlessPace)->Unit(benchmark::kMicrosecond);

}  // namespace
