// The settings reader on hostile files: the input is the build's settings
// file; a broken one is logged and skipped, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "FuzzFiles.h"
#include "state/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kel::fuzz::OverlayFiles& files = kel::fuzz::installFiles();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The same bytes as the build's file and as a tester's override.
    files.assets["settings.json"] = text;
    files.assets["/fuzz/override.json"] = text;
    kel::log::clear();
    kel::loadSettings("settings.json", (size & 1) != 0 ? "/fuzz/override.json" : "");
    return 0;
}
