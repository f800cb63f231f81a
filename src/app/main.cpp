// Kelvarro: a prison escape in 25 views. Plays in a window, or plays a
// drive script headless, or works on the save store.
#include <iostream>

#include "platform/ads/StandInAdNetwork.h"
#include "platform/files/FolderFileSystem.h"
#include "app/DriveScript.h"
#include "app/AssetOverlay.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/SaveTool.h"
#include "app/WindowLoop.h"
#include "engine/Log.h"
#include "state/Content.h"
#include "state/Settings.h"

#ifndef KEL_VERSION
#define KEL_VERSION "dev"
#endif

int main(int argc, char** argv) {
    using namespace kel::app;
    Options opt;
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
    kel::log::setVerbose(opt.verbose);
    std::string dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
    kel::files::useFolders(findAssetsRoot(argv[0]), dataDir);
    if (!opt.assetsDir.empty()) useAssetOverlay(opt.assetsDir);
    kel::loadContent();
    if (opt.mode == Options::Mode::DumpSave) return dumpSave(dataDir);
    if (opt.mode == Options::Mode::WriteSave) return writeSave(dataDir, opt.saveFile);

    kel::loadSettings("settings.json", opt.settingsFile);
    kel::ads::standInSwitches().cardSeconds =
        kel::settings().adCardSeconds.value_or(opt.mode == Options::Mode::Script ? 0.0 : 5.0);
    if (!opt.recordFile.empty()) Recorder::begin(opt.recordFile);
    // Under the sanitizers the process ends the long way, so that the leak
    // check sees everything let go.
#ifdef KEL_SANITIZED
    constexpr bool endWhenDone = false;
#else
    constexpr bool endWhenDone = true;
#endif
    if (opt.mode == Options::Mode::Script) return runDriveScript(opt, endWhenDone);
    return runWindow(opt);
}
