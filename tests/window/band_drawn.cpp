// Exits 0 when a window screenshot of W x H has a horizontal band of the
// designed frame, given by its design y from TOP down to BOTTOM (origin at
// the centre, y up), drawn: at most a tenth of it plain black. The frame is
// placed as the window places it, scaled to fit and centred.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "window/Screenshot.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    Screenshot shot;
    if (!shot.load(argv[1], argv[2], argv[3])) return 1;
    const double top = std::atof(argv[4]), bottom = std::atof(argv[5]);
    // A pixel row inside the band on each side, so the edges' smoothing counts for neither.
    const int y0 = shot.fy + int((576 - top) * shot.scale) + 1,
              y1 = shot.fy + int((576 - bottom) * shot.scale) - 1;
    if (y0 >= y1 || y0 < 0 || y1 > shot.h) {
        std::fprintf(stderr, "%s: band %s..%s lies outside the frame\n", argv[1], argv[4], argv[5]);
        return 2;
    }
    long black = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = shot.fx; x < shot.fx + shot.fw; ++x, ++all)
            if (shot.black(x, y)) ++black;
    if (black * 10 > all) {
        std::fprintf(stderr, "%s: band %s..%s is %ld of %ld pixels black\n", argv[1], argv[4], argv[5], black,
                     all);
        return 1;
    }
    std::printf("%s: band %s..%s drawn\n", argv[1], argv[4], argv[5]);
    return 0;
}
