// kelvarro-proof: the game played by itself to prove things about it.
//   search   every progress state from a new game; soft-locks, unused
//            objects and items, hint rows; with --round-trip every state
//            saved, restarted and continued
//   soak     random taps with invariants checked, and SIGKILLed processes
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Search.h"
#include "Soak.h"
#include "app/AssetOverlay.h"
#include "app/Options.h"
#include "platform/ads/StandInAdNetwork.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "ProcessRun.h"
#include "state/Content.h"
#include "state/Settings.h"

namespace {
// Turns a command line into one run of a mode and an exit status. Options for both the search and
// the soak are gathered in a single pass, whichever mode was named. Then a scratch folder, the
// asset folders, content and settings are set up in that order, and the chosen mode runs against
// the shared headless game options. The status is 0 when the mode's own report is good, 1 when it
// is not, and 2 when the command line could not be used.
const char* kUsage =
    "usage: kelvarro-proof search [--max-states N] [--round-trip] [--process-sample N] [--script-out FILE] "
    "[--jobs N]\n"
    "                             [--load-scenes] [--check-restores] [--no-folding] [--crashes N]\n"
    "                             [--assets DIR] [--extra-assets DIR] [--game BIN] [--verbose]\n"
    "       kelvarro-proof soak [--taps N] [--kills N] [--seed N] [--script-out FILE] [--assets DIR]\n"
    "                           [--extra-assets DIR]\n"
    "                           [--walkthrough DRIVE] [--game BIN] [--verbose]\n";

// Accepts a string only if strtol consumes it whole and the result is not negative: "12" gives 12,
// while "", "12x" and "-3" return false. On false, out keeps its old value, so a default survives.
bool number(const char* s, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < 0) return false;
    out = v;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace kel;
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string mode = argv[1];
    proof::SearchOptions so;
    proof::SoakOptions sk;
    std::string assets = app::findAssetsRoot(argv[0]);
    std::string game;
    bool verbose = false;
    std::string lookFile;
    // The mode is not consulted here, so search accepts --taps and simply never reads it. The
    // lambdas below capture i by reference and step past the value they consume; otherwise the
    // value would be parsed as the next option.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](long& out) {
            if (i + 1 >= argc || !number(argv[i + 1], out)) {
                std::cerr << "kelvarro-proof: " << a << " takes a whole number\n" << kUsage;
                std::exit(2);
            }
            ++i;
        };
        // Takes the next argument whatever it looks like, even one starting with dashes. Like the
        // number reader, it exits with 2 on a missing value, which leaves nothing behind because
        // the scratch folder is made only after parsing.
        auto text = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << "kelvarro-proof: " << a << " takes a value\n" << kUsage;
                std::exit(2);
            }
            out = argv[++i];
        };
        long n = 0;
        if (a == "--max-states")
            value(so.maxStates);
        else if (a == "--jobs") {
            value(n);
            // At least one job: --jobs 0 becomes 1.
            so.jobs = int(std::max(1L, n));
        } else if (a == "--load-scenes")
            so.loadScenes = true;
        else if (a == "--check-restores")
            so.checkRestores = true;
        else if (a == "--no-folding")
            so.fold = false;
        else if (a == "--crashes") {
            value(n);
            so.crashes = int(n);
        }
        else if (a == "--round-trip")
            so.roundTrip = true;
        else if (a == "--process-sample") {
            value(n);
            so.processSample = int(n);
        } else if (a == "--script-out") {
            text(so.scriptOut);
            // Both modes have a script output, and one option fills both.
            sk.scriptOut = so.scriptOut;
        } else if (a == "--assets")
            text(assets);
        else if (a == "--extra-assets")
            text(proof::extraAssetsFolder());
        else if (a == "--game")
            text(game);
        else if (a == "--record")
            text(lookFile);
        else if (a == "--walkthrough")
            text(sk.walkthrough);
        else if (a == "--taps")
            value(sk.taps);
        else if (a == "--kills")
            value(sk.kills);
        else if (a == "--seed") {
            value(n);
            // The cast cannot wrap, since number() has already refused negatives.
            sk.seed = static_cast<unsigned long long>(n);
        } else if (a == "--verbose")
            verbose = true;
        else {
            std::cerr << "kelvarro-proof: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Without --game, the game is looked for beside this tool: build/kelvarro-proof gives
    // build/kelvarro, and a bare name with no slash gives ./kelvarro.
    if (game.empty())
        game = (std::string(argv[0]).rfind('/') != std::string::npos
                    ? std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1)
                    : std::string("./")) +
               "kelvarro";
    // The game's own assets; the data folder is never touched (memory stores).
    const std::string scratch = proof::makeTempDir("kelvarro-proof");
    files::useFolders(assets, scratch);
    if (!proof::extraAssetsFolder().empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(proof::extraAssetsFolder(), ec)) {
            std::cerr << "kelvarro-proof: --extra-assets: no such folder: " << proof::extraAssetsFolder()
                      << "\n";
            return 2;
        }
        // An absolute path keeps naming the same folder even if the working directory changes
        // later.
        proof::extraAssetsFolder() = std::filesystem::absolute(proof::extraAssetsFolder()).string();
        app::useAssetOverlay(proof::extraAssetsFolder());
    }
    loadContent();
    // Must come before the card length is read from settings() below; a setting without one counts
    // as 0 seconds.
    loadSettings("settings.json", "");
    // Ads show no card that holds the game, as in drive scripts.
    ads::standInSwitches().cardSeconds = settings().adCardSeconds.value_or(0.0);
    log::setEcho(verbose);
    app::Options opt;
    opt.mode = app::Options::Mode::Script;
    opt.headless = true;
    opt.offline = true;
    opt.lang = "ja";
    opt.dataDir = scratch;
    // Stays 2 when no branch below matches, including look without --record.
    int rc = 2;
    if (mode == "search") {
        so.verbose = verbose;
        so.gameBinary = game;
        proof::SearchReport r = proof::runSearch(opt, so);
        for (auto& l : r.lines) std::cout << l << "\n";
        // A state limit can stop the search early, so an unreached ending and missing hint rows
        // count against it only when maxStates is 0. With --max-states 500, no ending and no other
        // fault the status is 0; with no limit the same report gives 1. Wrong hint rows,
        // soft-locks and the other faults fail either way.
        rc = (r.softLocks == 0 && (r.endingReached || so.maxStates > 0) && r.roundTripFailures == 0 && r.restoreCheckFailures == 0 &&
              r.itemLosses == 0 && r.restoreMismatches == 0 && !r.hintRowsWrong && r.crashFaults == 0 &&
              r.crashSoftLocks == 0 &&
              (so.maxStates > 0 || !r.hintRowsMissing))
                 ? 0
                 : 1;
    } else if (mode == "look" && !lookFile.empty()) {
        // What a saved record loads as, the way the search loads it.
        proof::Record r = proof::recordFromSaveFile(lookFile);
        proof::Game g(opt);
        // A failed restore sets the status to 1, but the view is still printed.
        rc = g.restore(r) ? 0 : 1;
        std::cout << g.viewKey() << "\n" << g.viewLook() << "\n";
        if (verbose) {
            g.restartAndContinue(false);
            std::cout << "after continue: " << g.viewLook() << "\n";
        }
    } else if (mode == "soak") {
        sk.verbose = verbose;
        sk.gameBinary = game;
        proof::SoakReport r = proof::runSoak(opt, sk);
        for (auto& l : r.lines) std::cout << l << "\n";
        rc = r.failures == 0 ? 0 : 1;
    } else {
        std::cerr << kUsage;
    }
    // Every mode branch falls through to here rather than returning, so the scratch folder is
    // removed after good and bad runs alike. The look branch's Game has already been destroyed at
    // the end of its block.
    proof::removeDir(scratch);
    return rc;
}
