// A window screenshot as the pixel checkers of the real-window tests read
// it: RGBA rows of the expected size, and where the designed 720 x 1152
// frame lies in it (scaled to fit and centred, as the window places it).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl/SdlPlatform.h"

struct Screenshot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    double scale = 1;                    // screen pixels per design unit
    int fx = 0, fy = 0, fw = 0, fh = 0;  // the frame's rectangle in pixels

    /// Reads `file`; false (with a line on stderr) when it cannot be read or
    /// is not `wantW` x `wantH` pixels.
    bool load(const char* file, const char* wantW, const char* wantH) {
        if (!kel::readPicturePixels(file, w, h, px)) {
            std::fprintf(stderr, "%s: cannot read\n", file);
            return false;
        }
        if (w != std::atoi(wantW) || h != std::atoi(wantH)) {
            std::fprintf(stderr, "%s: %dx%d, expected %sx%s\n", file, w, h, wantW, wantH);
            return false;
        }
        scale = std::min(w / 720.0, h / 1152.0);
        fw = int(720 * scale);
        fh = int(1152 * scale);
        fx = (w - fw) / 2;
        fy = (h - fh) / 2;
        return true;
    }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
    /// Plain black, as the bars outside the frame are.
    bool black(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    }
};
