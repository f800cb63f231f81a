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
    int bad = 0;
    // Near each corner of the frame: the top bar's buttons and the banner strip.
    const double inset[][2] = {{0.03, 0.03}, {0.97, 0.03}, {0.03, 0.97}, {0.97, 0.97}};
    for (auto& c : inset) {
        int x = shot.fx + int(c[0] * shot.fw), y = shot.fy + int(c[1] * shot.fh);
        if (shot.black(x, y)) {
            std::fprintf(stderr, "%s: the frame's corner near %d,%d is not drawn\n", argv[1], x, y);
            ++bad;
        }
    }
    // The bars: every sampled pixel outside the frame is black.
    for (int y = 0; y < shot.h; y += 7)
        for (int x = 0; x < shot.w; x += 7) {
            bool outside =
                x < shot.fx - 1 || x > shot.fx + shot.fw || y < shot.fy - 1 || y > shot.fy + shot.fh;
            if (outside && !shot.black(x, y)) {
                std::fprintf(stderr, "%s: %d,%d outside the frame is drawn on\n", argv[1], x, y);
                return 1;
            }
        }
    if (bad) return 1;
    std::printf("%s: %dx%d, frame %dx%d at %d,%d\n", argv[1], shot.w, shot.h, shot.fw, shot.fh, shot.fx,
                shot.fy);
    return 0;
}
