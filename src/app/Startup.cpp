/*
 * Turns a command line into options ready for play, or into an exit status when the run ends
 * early. Each step leans on those before it: the data folder is settled before the host installs
 * the file system, and the content lists are loaded before the save tools, whose write checks use
 * them. Settings come last, filling in what the command line left open.
 */
#include "app/Startup.h"

#include <iostream>

#include "app/Recorder.h"
#include "app/SaveTool.h"
#include "engine/DeviceNames.h"
#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "state/Content.h"
#include "state/Settings.h"

#ifndef KEL_VERSION
#define KEL_VERSION "dev"
#endif

namespace kel::app {

// Any value returned, 0 included, ends the run; only nullopt lets the game start.
std::optional<int> startUp(int argc, char** argv, const StartHost& host, Options& opt) {
    std::string error;
    if (!parseCommandLine(argc, argv, opt, error)) {
        std::cerr << "kelvarro: " << error << "\n" << usageText();
        return 2;
    }
    if (opt.mode == Options::Mode::Help) {
        std::cout << usageText();
        return 0;
    }
    if (opt.mode == Options::Mode::Version) {
        std::cout << "kelvarro " << KEL_VERSION << "\n";
        return 0;
    }
    log::setVerbose(opt.verbose);
    // Stored back into opt, so the save tools and the later session use the same folder as the
    // file system.
    if (opt.dataDir.empty()) opt.dataDir = host.defaultDataDir;
    host.useFiles(opt.dataDir);
    if (!opt.assetsDir.empty() && host.useExtraAssets) host.useExtraAssets(opt.assetsDir);
    loadContent();
    if (opt.mode == Options::Mode::DumpSave) return dumpSave(opt.dataDir);
    if (opt.mode == Options::Mode::WriteSave) return writeSave(opt.dataDir, opt.saveFile);
    if (host.beforeGame)
        if (auto rc = host.beforeGame(opt)) return rc;
    loadSettings("settings.json", opt.settingsFile);
    // The stand-in's ad cards count down in play; scripts skip them unless set.
    ads::standInSwitches().cardSeconds =
        settings().adCardSeconds.value_or(opt.mode == Options::Mode::Script ? 0.0 : 5.0);
    // The language is settled here once: --lang, else the setting, else the
    // device's own (the device reads opt.lang; the catalogue follows it).
    const std::string& language = settings().language;
    // A setting outside the three words leaves opt.lang as it was, and a language given by --lang
    // wins over a valid setting.
    if (language != "auto" && language != "ja" && language != "en")
        log::error("settings: language \"" + language + "\" is not auto, ja or en; the device's language is used");
    else if (opt.lang.empty() && language != "auto")
        opt.lang = language;
    // Must come before the session starts, since Session::start attaches only a recorder that
    // already exists.
    if (!opt.recordFile.empty()) Recorder::begin(opt.recordFile);
    return std::nullopt;
}

std::vector<std::string> installedPackages(const std::string& file) {
    if (file.empty()) return {};
    std::string text;
    if (!fileSystem().readExternal(file, text)) {
        log::error("--installed: cannot read " + file + "; no application counts as installed");
        return {};
    }
    return parseInstalledList(text);
}

}  // namespace kel::app
