// Kelvarro: a prison escape in 25 views. Plays in a window, or plays a
// drive script headless, or works on the save store.
#include "app/AssetOverlay.h"
#include "app/DriveScript.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "app/WindowLoop.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"

int main(int argc, char** argv) {
    using namespace kel::app;
    Options opt;
    StartHost host;
    host.defaultDataDir = defaultDataDir();
    host.useFiles = [argv](const std::string& dataDir) {
        const std::string assets = findAssetsRoot(argv[0]);
        kel::log::debug("assets: " + assets);  // which install a run reads: beside the binary, or the system's
        kel::files::useFolders(assets, dataDir);
    };
    host.useExtraAssets = useAssetOverlay;
    if (auto rc = startUp(argc, argv, host, opt)) return *rc;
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
