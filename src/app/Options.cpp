/*
 * Turns the argument list into one Options in a single pass from left to right, then checks what
 * only the whole line can settle: the input files, and options that depend on the mode. Values are
 * stored as they are read, so a refused command line leaves the Options partly filled and only the
 * message is of use. The two folder lookups stand apart from parsing: they read the environment
 * and the file system and keep no state, so they may be called in any order.
 */
#include "app/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#ifndef KEL_INSTALL_ASSETS
// Used only when the build defines no folder of its own.
#define KEL_INSTALL_ASSETS "/usr/local/share/kelvarro/assets"
#endif

namespace kel::app {
namespace fs = std::filesystem;

// Kept by hand beside the parser: an option added to parseCommandLine shows up here only if its
// line is added too.
const char* usageText() {
    return "usage: kelvarro [options]                 play in a window\n"
           "       kelvarro --script FILE [options]   run FILE headless, then exit\n"
           "       kelvarro --dump-save [options]     print the save store as JSON\n"
           "       kelvarro --write-save FILE         write the keys of FILE into the save store\n"
           "options:\n"
           "  --data-dir DIR     save store and data folder\n"
           "  --extra-assets DIR a maker's asset folder, read before the game's own; its\n"
           "                     additions.json adds to the content lists\n"
           "  --headless         no window; fixed frame clock; as fast as the CPU allows\n"
           "  --window           with --script: play it in a real window, in real time\n"
           "  --seed N           seed of every random choice (default 1)\n"
           "  --lang ja|en       the device's system language\n"
           "  --size WxH         screen size in pixels\n"
           "  --settings FILE    JSON overriding build settings\n"
           "  --installed FILE   package names that count as installed\n"
           "  --offline          no network reachability at start-up (a run without a\n"
           "                     window is offline unless --settings names a feedHost)\n"
           "  --record FILE      write the session's taps (design coordinates) and waits (frames)\n"
           "                     to FILE as a drive script that replays it headless\n"
           "  --verbose          also print the game's debug lines and the sound library's messages\n"
           "  --help, --version\n";
}

// Every false return has set `error` first. A repeated option overwrites its earlier value, so
// "--seed 1 --seed 2" runs with 2.
bool parseCommandLine(int argc, char** argv, Options& o, std::string& error) {
    // Moves the caller's index on to the value, so the loop's own ++i then steps past it. The
    // value is taken whatever it looks like: "--data-dir --offline" names a folder "--offline" and
    // leaves the run online.
    auto need = [&](int& i, std::string& into) {
        if (i + 1 >= argc) {
            error = std::string(argv[i]) + " needs a value";
            return false;
        }
        into = argv[++i];
        return true;
    };
    // Window is the default mode, so o.mode alone cannot tell whether a mode was asked for.
    bool modeSet = false;
    // Refuses only a different mode; the same one twice passes, and the later file wins.
    auto setMode = [&](Options::Mode m) {
        if (modeSet && o.mode != m) {
            error = "only one of --script, --dump-save, --write-save";
            return false;
        }
        modeSet = true;
        o.mode = m;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string v;
        if (a == "--script") {
            // The mode is claimed before the value is read, so a clash of modes is reported ahead
            // of a missing file name.
            if (!setMode(Options::Mode::Script) || !need(i, o.scriptFile)) return false;
        } else if (a == "--dump-save") {
            if (!setMode(Options::Mode::DumpSave)) return false;
        } else if (a == "--write-save") {
            if (!setMode(Options::Mode::WriteSave) || !need(i, o.saveFile)) return false;
        } else if (a == "--data-dir") {
            if (!need(i, o.dataDir)) return false;
        } else if (a == "--extra-assets") {
            if (!need(i, o.assetsDir)) return false;
            // With an error code the check does not throw; a folder that cannot be examined counts
            // as missing.
            std::error_code ec;
            if (!fs::is_directory(o.assetsDir, ec)) {
                error = "--extra-assets: no such folder: " + o.assetsDir;
                return false;
            }
        } else if (a == "--settings") {
            if (!need(i, o.settingsFile)) return false;
        } else if (a == "--installed") {
            if (!need(i, o.installedFile)) return false;
        } else if (a == "--record") {
            if (!need(i, o.recordFile)) return false;
        } else if (a == "--lang") {
            if (!need(i, o.lang)) return false;
            if (o.lang != "ja" && o.lang != "en") {
                error = "--lang takes ja or en";
                return false;
            }
        } else if (a == "--seed") {
            if (!need(i, v)) return false;
            char* end = nullptr;
            // strtoull sets errno on overflow but never clears it, so an old ERANGE would refuse a
            // good seed.
            errno = 0;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull would take "-1" as the largest seed; a sign is no seed.
            if (v.empty() || *end || !std::isdigit(static_cast<unsigned char>(v[0])) || errno == ERANGE) {
                error = "--seed takes a whole number from 0";
                return false;
            }
        } else if (a == "--size") {
            if (!need(i, v)) return false;
            int w = 0, h = 0;
            char x = 0;
            // "720x1152" reads as 720, 'x' and 1152; "720*1152" also gives three values but fails
            // on the separator. Each side must be from 16 to 8192.
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "--size takes WxH, for example 720x1152";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            // Set directly, so it overrides an earlier mode without a clash. Returning here leaves
            // later arguments unread and skips the file checks: "--settings missing.json --help"
            // still shows the help.
            o.mode = Options::Mode::Help;
            return true;
        } else if (a == "--version") {
            o.mode = Options::Mode::Version;
            return true;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    // A file the run depends on is looked at before anything starts: a folder
    // or a typo would otherwise run on without it and pass for a good run.
    const std::pair<const char*, const std::string*> files[] = {
        {"--script", &o.scriptFile}, {"--settings", &o.settingsFile}, {"--installed", &o.installedFile}};
    for (const auto& [flag, path] : files) {
        if (path->empty()) {
            // Compared as text, since comparing two char pointers would compare addresses. An
            // empty path normally means the option was not given; in script mode it can only come
            // from an empty value.
            if (flag != std::string_view("--script") || o.mode != Options::Mode::Script) continue;
            error = "--script needs a file";
            return false;
        }
        std::error_code ec;
        const auto status = fs::status(*path, ec);
        // Tested before `ec`, which may be set for a missing file too; the plainer message would
        // otherwise be lost.
        if (status.type() == fs::file_type::not_found) {
            error = std::string(flag) + ": no such file: " + *path;
            return false;
        }
        if (status.type() == fs::file_type::directory) {
            error = std::string(flag) + ": a folder, not a file: " + *path;
            return false;
        }
        // What is left is a path that cannot be examined, such as one below a folder without
        // access.
        if (ec) {
            error = std::string(flag) + ": cannot look at " + *path + ": " + ec.message();
            return false;
        }
    }
    // Checked after the loop so that --window may come before --script.
    if (o.window && o.mode != Options::Mode::Script) {
        error = "--window goes with --script";
        return false;
    }
    // Scripts get a fixed language instead of the device's, so a replay does not vary with the
    // machine; other modes leave it empty.
    if (o.mode == Options::Mode::Script && o.lang.empty()) o.lang = "ja";
    return true;
}

std::string defaultDataDir() {
    // A variable set to nothing counts as unset. With neither variable, the folder is relative to
    // the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kelvarro";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kelvarro";
    return ".kelvarro";
}

std::string findAssetsRoot(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc the path the program was started by has to do; if that is null too, `exe`
    // stays empty and only the last two candidates are tried.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    std::vector<fs::path> candidates;
    if (!exe.empty()) {
        candidates.push_back(exe.parent_path() / "assets");
        candidates.push_back(exe.parent_path() / "../share/kelvarro/assets");
    }
    candidates.push_back(KEL_INSTALL_ASSETS);
    candidates.push_back("assets");
    // The first candidate holding a Scenes folder wins, so assets beside the executable go before
    // installed ones. The result is tidied: /usr/bin/../share/kelvarro/assets becomes
    // /usr/share/kelvarro/assets.
    for (auto& c : candidates)
        if (fs::is_directory(c / "Scenes", ec)) return fs::weakly_canonical(c, ec).string();
    // Nothing was found: the caller still gets a path, not an error, and the folder may not exist.
    return (exe.empty() ? fs::path("assets") : exe.parent_path() / "assets").string();
}

}  // namespace kel::app
