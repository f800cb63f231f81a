#include "engine/Assets.h"

#include "engine/backend/FileSystem.h"

namespace kel::assets {

std::string imageAsset(const std::string& path) {
    for (const char* ext : {".svg", ".png"})
        if (fileSystem().assetExists(path + ext)) return path + ext;
    return {};
}

std::string soundAsset(const std::string& path) {
    std::string asset = path + ".wav";
    return fileSystem().assetExists(asset) ? asset : std::string{};
}

std::string sceneAsset(const std::string& name) { return "Scenes/" + name + ".json"; }
std::string prefabAsset(const std::string& name) { return "Prefabs/" + name + ".json"; }

bool readAsset(const std::string& path, std::string& out) { return fileSystem().readAsset(path, out); }

}  // namespace kel::assets
