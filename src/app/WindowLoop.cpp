#include "app/WindowLoop.h"

#include <iostream>

#include "app/Platforms.h"
#include "app/Session.h"

namespace kel::app {

int runWindow(const Options& options) {
    auto platform = makePlatform(options, false);
    if (!platform) {
        std::cerr << "kelvarro: no window could be opened\n";
        return 1;
    }
    Session session(options, platform->renderer(), platform->audio(), platform->events());
    if (!session.start()) return 1;
    Engine& eng = session.engine();
    IClock* clock = platform->clock();
    // Logic runs in fixed frames of 1/60 s as real time asks (a few at most
    // per pass, so a stall does not snowball); a frame is drawn only when
    // something on screen changed.
    double last = clock->now();
    double owed = 0;
    while (!eng.quitRequested()) {
        double now = clock->now();
        owed += now - last;
        last = now;
        if (eng.inBackground()) owed = 0;  // the clock stands still
        int ran = 0;
        while (owed >= Engine::kFrameTime && ran < 4) {
            eng.step();
            owed -= Engine::kFrameTime;
            ++ran;
        }
        if (ran == 4) owed = 0;
        if (ran == 0 && eng.inBackground()) eng.step();  // still drain events to notice the return
        eng.render();
        double spare = Engine::kFrameTime - owed - (clock->now() - now);
        if (spare > 0.001) clock->sleep(spare);
    }
    session.quit();
    return 0;
}

}  // namespace kel::app
