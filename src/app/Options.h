// The command line of the game: what to run (a window, a drive script, a
// save dump or write) and the options every mode shares.
#pragma once
#include <string>
#include <vector>

namespace kel::app {

struct Options {
    enum class Mode { Window, Script, DumpSave, WriteSave, Help, Version } mode = Mode::Window;
    std::string scriptFile;
    std::string saveFile;  // --write-save
    std::string dataDir;   // empty: the platform's per-user data folder
    std::string assetsDir;  // --extra-assets: a maker's folder read before the game's assets
    std::string settingsFile;
    std::string installedFile;
    std::string recordFile;  // --record: the session written as a drive script
    std::string lang;        // empty: the device's own
    bool headless = false;
    bool window = false;  // --window with --script
    bool offline = false;
    bool verbose = false;  // debug lines on the terminal too, not only in the kept log
    unsigned long long seed = 1;
    int width = 0, height = 0;  // 0: the mode's default
};

/// Parses argv; on bad usage returns false with a message.
bool parseCommandLine(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
/// The per-user data folder of the platform ($XDG_DATA_HOME/kelvarro or ~/.local/share/kelvarro).
std::string defaultDataDir();
/// The folder that holds the game's assets: beside the executable, else where it is installed.
std::string findAssetsRoot(const char* argv0);

}  // namespace kel::app
