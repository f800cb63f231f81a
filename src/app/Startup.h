// The steps every main takes before the game plays, written once: the
// command line, help and version, the log, the data folder and the file
// system, a maker's asset folder, the content lists, the save tools, the
// settings, the ad cards and the recorder. The
// desktop's main and the page's main each give what differs between them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace kel::app {

/// What a platform's main brings to the start-up.
struct StartHost {
    /// The data folder when --data-dir gives none.
    std::string defaultDataDir;
    /// Installs the file system on the assets and the data folder.
    std::function<void(const std::string& dataDir)> useFiles;
    /// Lays a maker's asset folder (--extra-assets) over the assets; empty
    /// where the platform cannot (the page).
    std::function<void(const std::string& folder)> useExtraAssets;
    /// Runs after the save tools' turn, before the settings: the exit
    /// status when the run ends there (nullopt: go on). May be empty.
    std::function<std::optional<int>(const Options& options)> beforeGame;
};

/// Reads the command line into `options` and takes every step before the
/// game: bad usage (the message and the usage on stderr: 2), --help and
/// --version (printed: 0), the log's verbosity, the file system (with
/// --extra-assets laid over it), the content lists, the save tools
/// (--dump-save, --write-save), the settings, the ad cards' length and
/// --record. The exit status when the run ends here; nullopt when the game
/// is to play (a drive script or the window, as options.mode says).
std::optional<int> startUp(int argc, char** argv, const StartHost& host, Options& options);

/// The package names of the tester's list FILE (--installed), one a line;
/// none, after an error line, when it cannot be read; none for "".
std::vector<std::string> installedPackages(const std::string& file);

}  // namespace kel::app
