#include "app/WindowLoop.h"

#include <iostream>

#include <algorithm>

#include "app/Platforms.h"
#include "app/Session.h"
#include "engine/Wake.h"
#include "engine/backend/Http.h"
#include "platform/store/FolderLock.h"

namespace kel::app {
namespace {
// The longest a still view sleeps with nothing due. Not needed for the game
// (what it counts down by itself wakes the loop on time); it bounds the
// frames caught up on waking, so a tap after an hour on a view is not
// answered after a quarter of a million frames at once.
constexpr double kLongestSleep = 2.0;
}  // namespace

int runWindow(const Options& options) {
    auto platform = makePlatform(options, false);
    if (!platform) {
        std::cerr << "kelvarro: no window could be opened\n";
        return 1;
    }
    Session session(options, platform->renderer(), platform->audio(), platform->events());
    if (!session.start()) return 1;
    runFrames(*platform, session.engine());
    session.quit();
    return 0;
}

void runFrames(Platform& platform, Engine& eng, const PassWatch& watch) {
    IClock* clock = platform.clock();
    // Logic runs in fixed frames of 1/60 s as real time asks (a few at most
    // per pass, so a stall does not snowball); a frame is drawn only when
    // something on screen changed.
    //
    // A still view sleeps: when a pass drew nothing and neither the engine
    // nor the game has anything under way, the loop waits for input or for
    // the next thing the game counts down by itself (see engine/Wake.h). On
    // waking the game clock catches up by every whole frame it slept
    // through, the input read on the last of them, so the game is the one
    // it would have been had every frame run on time.
    double last = clock->now();
    double owed = 0;
    bool still = false;
    double sleepFor = 0;
    int quietPasses = 0;
    while (!eng.quitRequested()) {
        if (still) {
            quietPasses = 0;  // what woke it (input, an alarm) may change the game
            platform.waitForInput(sleepFor);
            // Input is read on a frame's boundary: the rest of the frame it came in is waited out.
            double into = owed + (clock->now() - last);
            if (into < Engine::kFrameTime) clock->sleep(Engine::kFrameTime - into);
        }
        double now = clock->now();
        owed += now - last;
        last = now;
        if (eng.inBackground()) owed = 0;  // the clock stands still
        const long due = static_cast<long>(owed / Engine::kFrameTime);
        const long run = still ? due : std::min(due, 4L);
        for (long i = 0; i < run; ++i) {
            wake::clear();  // what the last frame run asks for is what counts
            eng.step(!still || i + 1 == run);
        }
        owed -= double(run) * Engine::kFrameTime;
        if (!still && run == 4) owed = 0;
        if (run == 0 && eng.inBackground()) eng.step();  // still drain events to notice the return
        const bool drawn = eng.render();
        // Started again on the same data folder: the player wants this window.
        if (FolderLock::anotherCopyCalled()) platform.raise();
        if (watch && !watch(run, drawn)) return;
        still = false;
        if (eng.inBackground()) {
            // Nothing runs away from the front; only the return can change that.
            sleepFor = kLongestSleep;
            still = true;
        } else if (drawn || !eng.nothingScheduled() || httpClient().busy()) {
            quietPasses = 0;
        } else if (run > 0 && ++quietPasses >= 2) {
            // Quiet over two passes that ran frames: what a handler or a
            // callback changed late in one frame has had the next frame's
            // updates to ask for its alarm. A message waiting for a tap is as
            // still as a bare view. The frame that sees the game clock at the
            // asked time runs one frame after the clock reaches it; what is
            // owed already counts.
            const double until = wake::next() - eng.time() + Engine::kFrameTime - owed;
            sleepFor = std::min(kLongestSleep, until);
            still = sleepFor >= Engine::kFrameTime;
        }
        if (still) continue;
        double spare = Engine::kFrameTime - owed - (clock->now() - now);
        if (spare > 0.001) clock->sleep(spare);
    }
}

}  // namespace kel::app
