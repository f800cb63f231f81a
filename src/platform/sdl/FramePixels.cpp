/*
 * Holds a frame's pixels in a buffer reused from frame to frame, and writes a frame out as a PNG
 * file. reserve() must succeed before pixels are read into the buffer; writeFramePng() needs only
 * a view of them.
 */
#include "platform/sdl/FramePixels.h"

#include <SDL.h>

#include <fstream>
#include <new>

#include "platform/sdl/Png.h"

namespace kel {

bool FramePixels::reserve(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Widened before multiplying, so the product is not an int: 1920 x 1080 gives 8294400 bytes. A
    // smaller frame later keeps the larger block.
    const size_t need = size_t(width) * size_t(height) * 4;
    if (need > capacity) {
        bytes.reset(new (std::nothrow) uint8_t[need]);
        capacity = bytes ? need : 0;
        if (!bytes) return false;
    }
    w = width;
    h = height;
    pitch = width * 4;
    return true;
}

bool writeFramePng(const FrameView& frame, const std::string& file, std::string& why) {
    std::string png;
    // ARGB8888 words are B, G, R, A bytes in memory on little-endian machines.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        png = png::encodeRgba(frame.bytes, frame.w, frame.h, frame.pitch, true);
    } else {
        // The converted copy keeps the frame's pitch, so it needs pitch times height bytes.
        const size_t n = size_t(frame.pitch) * size_t(frame.h);
        std::unique_ptr<uint8_t[]> rgba(new (std::nothrow) uint8_t[n]);
        if (rgba && SDL_ConvertPixels(frame.w, frame.h, SDL_PIXELFORMAT_ARGB8888, frame.bytes, frame.pitch,
                                      SDL_PIXELFORMAT_RGBA32, rgba.get(), frame.pitch) == 0)
            png = png::encodeRgba(rgba.get(), frame.w, frame.h, frame.pitch);
    }
    if (png.empty()) {
        why = "cannot encode";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // Closing flushes what is still buffered, so a full disk shows in the test below.
    out.close();
    if (!out) {
        why = "cannot write the file";
        return false;
    }
    return true;
}

}  // namespace kel
