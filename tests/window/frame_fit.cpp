// Exits 0 when a window screenshot of W x H shows the whole designed view:
// the 720 x 1152 frame scaled to fit and centred, drawn near all four of its
// corners, with plain black bars outside it where the window is wider or
// taller than the frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "window/Screenshot.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Screenshot shot;
    if (!shot.load(argv[1], argv[2], argv[3])) return 1;
    [[maybe_unused]] const int w = shot.w, h = shot.h;
    const std::vector<uint8_t>& px = shot.px;
    [[maybe_unused]] const double scale = shot.scale;
    [[maybe_unused]] const int fw = shot.fw, fh = shot.fh, fx = shot.fx, fy = shot.fy;
    auto dark = [&](int x, int y) {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    int bad = 0;
    // Near each corner of the frame: the top bar's buttons and the banner strip.
    const double inset[][2] = {{0.03, 0.03}, {0.97, 0.03}, {0.03, 0.97}, {0.97, 0.97}};
    for (auto& c : inset) {
        int x = fx + int(c[0] * fw), y = fy + int(c[1] * fh);
        if (dark(x, y)) {
            std::fprintf(stderr, "%s: the frame's corner near %d,%d is not drawn\n", argv[1], x, y);
            ++bad;
        }
    }
    // The bars: every sampled pixel outside the frame is black.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            bool outside = x < fx - 1 || x > fx + fw || y < fy - 1 || y > fy + fh;
            if (outside && !dark(x, y)) {
                std::fprintf(stderr, "%s: %d,%d outside the frame is drawn on\n", argv[1], x, y);
                return 1;
            }
        }
    if (bad) return 1;
    std::printf("%s: %dx%d, frame %dx%d at %d,%d\n", argv[1], w, h, fw, fh, fx, fy);
    return 0;
}
