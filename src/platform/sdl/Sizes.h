// The sizes the desktop platform draws at, shared by the renderers and by
// the game's own headless frame, which answers picture sizes without them.
#pragma once
#include <cstddef>
#include <string>

#include "engine/Log.h"

namespace kel::sizes {

constexpr int kWindowW = 450, kWindowH = 720;
constexpr int kFrameW = 720, kFrameH = 1152;
constexpr int kMaxSide = 8192;
/// Bytes of picture textures a renderer holds before it lets the least
/// recently used go: every view of both cells at the default window size
/// (about 26 MiB there); larger windows let views go.
constexpr size_t kPictureBudget = size_t(28) << 20;

/// Sizes from the command line: a clear line (unless `what` is null) and
/// the default for nonsense.
inline void check(int& w, int& h, int defW, int defH, const char* what) {
    if (w <= 0 && h <= 0) {
        w = defW;
        h = defH;
        return;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        if (what)
            log::error(std::string("bad ") + what + " size " + std::to_string(w) + "x" + std::to_string(h) +
                       ", using " + std::to_string(defW) + "x" + std::to_string(defH));
        w = defW;
        h = defH;
    }
}

}  // namespace kel::sizes
