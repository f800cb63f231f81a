// How late a sound starts: after a long silence, when the device was closed
// to rest, beside a device kept open. Timed from the call to play() to the
// first mixed buffer that carries the sound, and how long play() itself holds
// the frame thread. Without a sound card SDL's dummy output stands in: a real
// audio thread, paced by the buffer like a card's (SDL_AUDIODRIVER chooses
// another).
#include <benchmark/benchmark.h>

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> armed{false};
std::atomic<Clock::rep> heardAt{0};

// Called by the mixer after every buffer: notes the first one with sound in it.
void listen(void*, Uint8* stream, int len) {
    if (!armed.load()) return;
    for (int i = 0; i < len; ++i)
        if (stream[i] != 0) {
            heardAt.store(Clock::now().time_since_epoch().count());
            armed.store(false);
            return;
        }
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void soundStart(benchmark::State& state, bool rested) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    kel::log::setVerbose(false);
    kel::files::useFolders(KEL_BUILD_DIR "/assets");
    // Rests as soon as it may, so the figure needs no long waits.
    kel::SdlAudio audio(0.3);
    if (!audio.isOpen()) {
        state.SkipWithError("no audio device");
        return;
    }
    const char* clip = "Sounds/select";
    double callMs = 0, startMs = 0, worstStart = 0;
    int n = 0;
    for (auto _ : state) {
        // Let the last one end, then go quiet as a still view does.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (rested) audio.rest();
        Mix_SetPostMix(listen, nullptr);
        heardAt.store(0);
        armed.store(true);
        auto t0 = Clock::now();
        audio.play(clip);
        // A reopened device forgets the listener; set it again at once.
        Mix_SetPostMix(listen, nullptr);
        auto t1 = Clock::now();
        while (heardAt.load() == 0 && Clock::now() - t0 < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        double start = heardAt.load() ? ms(Clock::time_point(Clock::duration(heardAt.load())) - t0) : 2000;
        callMs += ms(t1 - t0);
        startMs += start;
        worstStart = std::max(worstStart, start);
        ++n;
    }
    state.counters["play_call_ms"] = n ? callMs / n : 0;
    state.counters["start_ms"] = n ? startMs / n : 0;
    state.counters["worst_start_ms"] = worstStart;
}

void BM_SoundStartDeviceOpen(benchmark::State& s) { soundStart(s, false); }
void BM_SoundStartAfterRest(benchmark::State& s) { soundStart(s, true); }
BENCHMARK(BM_SoundStartDeviceOpen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundStartAfterRest)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
