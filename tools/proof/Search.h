// The solvability search: every progress state reachable from a new game,
// through the game's own taps, and what can no longer reach the ending.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

namespace kel::proof {

struct SearchOptions {
    long maxStates = 0;      // 0: no bound
    bool roundTrip = false;  // save, restart, continue and compare every state
    int processSample = 0;   // that many states also through a real kelvarro process
    std::string gameBinary;  // the kelvarro executable, for the process sample
    std::string scriptOut;   // where the shortest path to a soft-lock is written
    int jobs = 1;            // worker processes
    bool loadScenes = false;     // every state restored through a new session and scene load
    bool checkRestores = false;  // every quick restore compared with a load of the same state
    bool fold = true;            // spent items folded (Folding.h)
    // Every record a step commits on its way is continued as a crash would
    // leave it, and must still reach the ending: after kills in play (1), and
    // after kills in games continued after that many kills (more); 0: none.
    int crashes = 1;
    // What the game's stores are seen through (a test plants a store's fault).
    std::function<std::shared_ptr<KeyValueStore>(std::shared_ptr<KeyValueStore>)> wrapStores;
    bool verbose = false;
};

struct SearchReport {
    long states = 0, unfolded = 0, edges = 0, softLocks = 0, largestInventory = 0;
    long itemLosses = 0, unexpanded = 0, restoreMismatches = 0, roundTripFailures = 0, stuck = 0;
    long restoreCheckFailures = 0;
    // Records left by a kill mid-step: how many, how many were states of
    // their own, how many cannot reach the ending, and the states reached
    // only after a crash that cannot either.
    long crashRecords = 0, crashStates = 0, crashFaults = 0, crashSoftLocks = 0;
    bool endingReached = false, hintRowsMissing = false, hintRowsWrong = false;
    std::vector<std::string> lines;  // the report, last line the summary
};

SearchReport runSearch(const app::Options& options, const SearchOptions& so);

}  // namespace kel::proof
