/*
 * Turns asset names into paths and reads a picture's pixel size from its header without decoding
 * it. Paths come from joining a folder or extension to the name, and the picture and sound lookups
 * also ask the file system whether the file exists. Sizes are tried as PNG first, then as SVG,
 * where width and height attributes win over the viewBox.
 */
#include "engine/Assets.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/backend/FileSystem.h"

namespace kel::assets {
namespace {

// The value of attribute `name` inside the <svg ...> start tag, or "".
std::string svgAttribute(const std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=";
    for (size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        // A whole attribute name: "width=" must not match "stroke-width=".
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t open = at + key.size();
        if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind.
        size_t close = tag.find(tag[open], open + 1);
        if (close == std::string::npos) return {};
        return tag.substr(open + 1, close - open - 1);
    }
    return {};
}

// Accepts "40" and "40px" as 40; refuses "50%", "0" and an empty string, leaving `out` untouched.
bool length(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || v <= 0) return false;
    if (*end && std::strcmp(end, "px") != 0) return false;  // % or physical units: no pixel size
    out = v;
    return true;
}

bool svgSize(const std::string& bytes, float& w, float& h) {
    size_t start = bytes.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = bytes.find('>', start);
    if (end == std::string::npos) return false;
    std::string tag = bytes.substr(start, end - start);
    // Both must be usable. If only the width is, w is already written, and the viewBox then
    // replaces it.
    if (length(svgAttribute(tag, "width"), w) && length(svgAttribute(tag, "height"), h)) return true;
    float box[4];
    std::string vb = svgAttribute(tag, "viewBox");
    const char* p = vb.c_str();
    // "0 0 640 480" gives a size of 640 x 480; fewer than four numbers fails, as strtof then moves
    // no further.
    for (float& v : box) {
        char* next = nullptr;
        v = std::strtof(p, &next);
        if (next == p) return false;
        p = next;
        while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
    }
    if (box[2] <= 0 || box[3] <= 0) return false;
    w = box[2];
    h = box[3];
    return true;
}

bool pngSize(const std::string& bytes, float& w, float& h) {
    static const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 8-byte signature and the chunk's length and type fill bytes 0 to 15; width and height
    // follow at 16 and 20.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kMagic, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Most significant byte first: 00 00 02 80 reads as 640.
    auto be32 = [&](size_t at) {
        auto b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    };
    uint32_t pw = be32(16), ph = be32(20);
    if (pw == 0 || ph == 0) return false;
    w = float(pw);
    h = float(ph);
    return true;
}

}  // namespace

// Use w and h only on true; a failed try may have written w.
bool declaredPictureSize(const std::string& bytes, float& w, float& h) {
    return pngSize(bytes, w, h) || svgSize(bytes, w, h);
}

std::string imageAsset(const std::string& path) {
    // With both files present the .svg is chosen; with neither the result is empty.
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
