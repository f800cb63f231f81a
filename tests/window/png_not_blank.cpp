// Exits 0 when the PNG has the given size (if any) and is not one flat colour.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/sdl/SdlPlatform.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!kel::readPicturePixels(argv[1], w, h, px)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    if (argc >= 4 && (w != std::atoi(argv[2]) || h != std::atoi(argv[3]))) {
        std::fprintf(stderr, "%s: %dx%d, expected %sx%s\n", argv[1], w, h, argv[2], argv[3]);
        return 1;
    }
    std::set<uint32_t> colours;
    // Looks at every 97th pixel, 388 bytes apart, and ignores alpha; the test on i + 3 keeps the
    // reads inside the buffer. Sampling ends at 64 colours, well past the 8 needed below.
    for (size_t i = 0; i + 3 < px.size() && colours.size() < 64; i += 4 * 97)
        colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    // Up to 7 sampled colours still count as blank.
    if (colours.size() < 8) {
        std::fprintf(stderr, "%s: looks blank (%zu colours)\n", argv[1], colours.size());
        return 1;
    }
    std::printf("%s: %dx%d, drawn\n", argv[1], w, h);
    return 0;
}
