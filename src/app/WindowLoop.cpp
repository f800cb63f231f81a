#include "app/WindowLoop.h"

#include <iostream>

#include <algorithm>

#include "app/GameProbe.h"
#include "app/Platforms.h"
#include "app/Session.h"

namespace kel::app {
namespace {
// The longest a still view sleeps without input. What the game counts down
// by itself (a save retry, an ad's pause) runs at most this late.
constexpr double kStillHeartbeat = 0.25;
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

void runFrames(Platform& platform, Engine& eng) {
    IClock* clock = platform.clock();
    // Logic runs in fixed frames of 1/60 s as real time asks (a few at most
    // per pass, so a stall does not snowball); a frame is drawn only when
    // something on screen changed.
    //
    // A still view sleeps: when a pass drew nothing and neither the engine
    // nor the game has anything under way, the loop waits for input (or a
    // heartbeat, for what the game counts down on its own). On waking the
    // game clock catches up by every whole frame it slept through, the input
    // read on the last of them, so the game is the one it would have been.
    double last = clock->now();
    double owed = 0;
    bool still = false;
    while (!eng.quitRequested()) {
        if (still) {
            platform.waitForInput(kStillHeartbeat);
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
        for (long i = 0; i < run; ++i) eng.step(!still || i + 1 == run);
        owed -= double(run) * Engine::kFrameTime;
        if (!still && run == 4) owed = 0;
        if (run == 0 && eng.inBackground()) eng.step();  // still drain events to notice the return
        const bool drawn = eng.render();
        still = !drawn && eng.nothingScheduled() && !probe::gameBusy(nullptr);
        if (still) continue;
        double spare = Engine::kFrameTime - owed - (clock->now() - now);
        if (spare > 0.001) clock->sleep(spare);
    }
}

}  // namespace kel::app
