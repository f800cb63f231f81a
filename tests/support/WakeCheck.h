// A window asleep on a still view wakes for what the game changes by itself
// only if it was told in time (engine/Wake.h). Steps `frames` frames and
// expects every frame on which `observe` comes out different to have been
// asked for by the frame before, as the loop sleeps until the time asked.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/Engine.h"
#include "engine/Wake.h"

namespace kel::testing {

struct Announced {
    int changes = 0;
    int sleepable = 0;  // frames after which the loop could sleep past the next one
};

inline Announced expectEveryChangeAnnounced(Engine& eng, int frames,
                                            const std::function<std::string()>& observe,
                                            const std::string& what) {
    Announced out;
    std::string shown = observe();
    double asked = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < frames; ++i) {
        const double t = eng.time();  // what this frame's updates see
        wake::clear();
        eng.step();
        std::string now = observe();
        if (now != shown) {
            EXPECT_LE(asked, t + 1e-6) << what << ": \"" << now << "\" at " << t << " unannounced";
            shown = now;
            ++out.changes;
        }
        asked = wake::next();
        if (asked > eng.time() + 2 * Engine::kFrameTime) ++out.sleepable;
    }
    return out;
}

}  // namespace kel::testing
