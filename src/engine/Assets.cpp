#include "engine/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kel::assets {
namespace {
std::string& rootStore() {
    static std::string r = "assets";
    return r;
}
bool isFile(const std::string& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f, ec);
}
}  // namespace

void setRoot(const std::string& folder) { rootStore() = folder; }
const std::string& root() { return rootStore(); }

std::string imageFile(const std::string& path) {
    std::string base = root() + "/" + path;
    if (isFile(base + ".svg")) return base + ".svg";
    if (isFile(base + ".png")) return base + ".png";
    return {};
}

std::string soundFile(const std::string& path) {
    std::string f = root() + "/" + path + ".wav";
    return isFile(f) ? f : std::string{};
}

std::string sceneFile(const std::string& name) { return root() + "/Scenes/" + name + ".json"; }
std::string prefabFile(const std::string& name) { return root() + "/Prefabs/" + name + ".json"; }

bool readFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace kel::assets
