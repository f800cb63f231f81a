// The soak: long random play with the game's invariants checked as it goes,
// and whole games in real processes killed with SIGKILL at random moments.
#pragma once
#include <string>
#include <vector>

#include "Harness.h"

namespace kel::proof {

struct SoakOptions {
    long taps = 1000000;
    long kills = 1000;
    unsigned long long seed = 1;
    std::string gameBinary;
    std::string scriptOut;    // where a failure's shrunk drive script goes
    std::string walkthrough;  // the whole-game drive script the kills interrupt
    bool verbose = false;
};

struct SoakReport {
    long taps = 0, restarts = 0, kills = 0, killsLanded = 0, failures = 0;
    std::vector<std::string> lines;
};

SoakReport runSoak(const app::Options& options, const SoakOptions& so);

}  // namespace kel::proof
