// The PNG reader of the picture cache and the shipped rasters: files of our
// own strip form are read strip by strip, side by side; whatever that reader
// takes, the picture library must read to the very same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    int w = 0, h = 0;
    std::vector<uint8_t> fast;
    if (!kel::png::decodeStrips(file, w, h, fast)) {
        kel::png::decodeRgba(file, w, h, fast);  // the library's turn: it must not crash either
        return 0;
    }
    if (w < 1 || h < 1 || fast.size() != size_t(w) * size_t(h) * 4) std::abort();
    int lw = 0, lh = 0;
    std::vector<uint8_t> library;
    if (!kel::png::decodeWithLibrary(file, lw, lh, library) || lw != w || lh != h || library != fast) std::abort();
    return 0;
}
