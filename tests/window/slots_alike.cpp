// Exits 0 when the named inventory slots of a W x H screenshot look alike:
// the centre pixel of each (slot k at design x = -300 + 120 k, y = -404,
// origin at the centre, y up) within a few steps of the first one's. The
// frame is placed as the window places it, scaled to fit and centred.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "window/Screenshot.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    Screenshot shot;
    if (!shot.load(argv[1], argv[2], argv[3])) return 1;
    auto centre = [&](int k) {
        return shot.at(shot.fx + int((360 - 300 + 120 * k) * shot.scale),
                       shot.fy + int((576 + 404) * shot.scale));
    };
    const uint8_t* first = centre(std::atoi(argv[4]));
    int bad = 0;
    for (int a = 5; a < argc; ++a) {
        const uint8_t* p = centre(std::atoi(argv[a]));
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(first[c])) > 6) {
                std::fprintf(stderr, "%s: slot %s is #%02x%02x%02x, slot %s #%02x%02x%02x\n", argv[1],
                             argv[a], p[0], p[1], p[2], argv[4], first[0], first[1], first[2]);
                ++bad;
                break;
            }
    }
    if (bad) return 1;
    std::printf("%s: slots alike\n", argv[1]);
    return 0;
}
