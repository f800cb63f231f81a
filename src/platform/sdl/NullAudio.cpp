// The silent stand-in lives apart from the real sound so that a program
// using only it (a headless run) does not pull in the sound library.
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/MediaCheck.h"
#include "engine/backend/FileSystem.h"
#include "platform/sdl/SdlAudio.h"

namespace kel {

void NullAudio::play(const std::string& path) {
    if (!checked_.insert(path).second) return;
    const std::string file = assets::soundAsset(path);
    if (file.empty()) {
        log::error("sound missing: " + path);
        return;
    }
    std::string bytes;
    const std::string problem =
        fileSystem().readAsset(file, bytes) ? media::soundProblem(bytes) : "cannot be read";
    if (!problem.empty()) log::error("sound unreadable: " + file + " (" + problem + ")");
}

}  // namespace kel
