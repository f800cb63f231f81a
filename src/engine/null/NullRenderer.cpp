/*
 * Turns each draw call into a text line and answers picture sizes from a per-path cache. `begin`
 * empties the current list, the draw calls append to it in order, and `present` copies it to the
 * last frame. Both `imageSize` and `drawImage` go through `size`, so whichever comes first for a
 * path does the read.
 */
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

// %g drops trailing zeros, so 720.0f gives "720" and 0.5f gives "0.5"; it keeps six significant
// digits.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string where(const Rect& r) { return num(r.x) + "," + num(r.y) + " " + num(r.w) + "x" + num(r.h); }

}  // namespace

const NullRenderer::Size& NullRenderer::size(const std::string& path) {
    auto found = sizes_.find(path);
    if (found != sizes_.end()) return found->second;
    // The reference stays valid while other paths are added, since an unordered_map does not move
    // its elements when it rehashes.
    Size& s = sizes_[path];  // a missing picture is remembered too: one log line per path
    ++reads_;
    std::string file = assets::imageAsset(path), bytes;
    s.found = !file.empty() && assets::readAsset(file, bytes) && assets::declaredPictureSize(bytes, s.w, s.h);
    if (!s.found) log::error("picture missing: " + path);
    return s;
}

bool NullRenderer::addPicture(const std::string& path, const std::string& bytes, float& w, float& h) {
    // Only PNG bytes are given this way.
    if (bytes.compare(0, 4, "\x89PNG") != 0 || !assets::declaredPictureSize(bytes, w, h)) {
        // Empty or too short bytes end here as well; an earlier entry for the path is left as it
        // was.
        log::error("picture unreadable: " + path);
        return false;
    }
    // Also overwrites a remembered miss, so a path that failed before is found from now on.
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
    // Called only for its effects: the first use counts a read and logs a missing picture.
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
    // Copied rather than moved, so calls() still shows this frame until the next begin().
    presented_ = current_;
    ++presents_;
}

bool NullRenderer::saveScreenshot(const std::string& file) {
    log::error("screenshot failed: " + file + " (the null renderer has no pixels)");
    return false;
}

}  // namespace kel
