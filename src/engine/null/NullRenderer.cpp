#include "engine/null/NullRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace kel {
namespace {

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string where(const Rect& r) { return num(r.x) + "," + num(r.y) + " " + num(r.w) + "x" + num(r.h); }

// The value of attribute `name` inside the <svg ...> start tag, or "".
std::string svgAttribute(const std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=";
    for (size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        // A whole attribute name: "width=" must not match "stroke-width=".
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t open = at + key.size();
        if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) continue;
        size_t close = tag.find(tag[open], open + 1);
        if (close == std::string::npos) return {};
        return tag.substr(open + 1, close - open - 1);
    }
    return {};
}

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
    if (length(svgAttribute(tag, "width"), w) && length(svgAttribute(tag, "height"), h)) return true;
    float box[4];
    std::string vb = svgAttribute(tag, "viewBox");
    const char* p = vb.c_str();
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
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kMagic, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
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

bool declaredPictureSize(const std::string& bytes, float& w, float& h) {
    return pngSize(bytes, w, h) || svgSize(bytes, w, h);
}

const NullRenderer::Size& NullRenderer::size(const std::string& path) {
    auto found = sizes_.find(path);
    if (found != sizes_.end()) return found->second;
    Size& s = sizes_[path];  // a missing picture is remembered too: one log line per path
    ++reads_;
    std::string file = assets::imageAsset(path), bytes;
    s.found = !file.empty() && assets::readAsset(file, bytes) && declaredPictureSize(bytes, s.w, s.h);
    if (!s.found) log::error("picture missing: " + path);
    return s;
}

bool NullRenderer::addPicture(const std::string& path, const std::string& bytes, float& w, float& h) {
    if (!pngSize(bytes, w, h)) {
        log::error("picture unreadable: " + path);
        return false;
    }
    sizes_[path] = Size{true, w, h};
    return true;
}

void NullRenderer::begin(Color clear) {
    current_.clear();
    current_.push_back("clear " + num(clear.r) + "," + num(clear.g) + "," + num(clear.b));
}

bool NullRenderer::imageSize(const std::string& path, float& w, float& h) {
    const Size& s = size(path);
    if (!s.found) return false;
    w = s.w;
    h = s.h;
    return true;
}

void NullRenderer::drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) {
    size(path);
    current_.push_back("image " + path + " " + where(dst) + " a=" + num(tint.a) + (flipX ? " flipX" : "") +
                       (flipY ? " flipY" : ""));
}

void NullRenderer::fillRect(const Rect& dst, Color color) {
    current_.push_back("fill " + where(dst) + " a=" + num(color.a));
}

void NullRenderer::drawRing(Vec2 centre, float radius, float thickness, Color color) {
    current_.push_back("ring " + num(centre.x) + "," + num(centre.y) + " r=" + num(radius) +
                       " t=" + num(thickness) + " a=" + num(color.a));
}

void NullRenderer::drawText(const TextDraw& text) {
    current_.push_back("text \"" + text.text + "\" " + where(text.box) + " a=" + num(text.color.a));
}

void NullRenderer::present() {
    presented_ = current_;
    ++presents_;
}

bool NullRenderer::saveScreenshot(const std::string& file) {
    log::error("screenshot failed: " + file + " (the null renderer has no pixels)");
    return false;
}

}  // namespace kel
