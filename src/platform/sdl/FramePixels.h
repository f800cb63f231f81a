// A drawn frame's pixels as read back from the renderer, and the PNG file
// written from them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kel {

/// A frame's pixels where they lie: rows of 32-bit pixels in SDL's ARGB8888
/// format, `pitch` bytes apart.
struct FrameView {
    const uint8_t* bytes = nullptr;
    int w = 0, h = 0, pitch = 0;
};

/// Rows of 32-bit pixels in SDL's ARGB8888 format, `pitch` bytes apart. The
/// memory is kept between frames of the same size and is not cleared: every
/// byte is written by the read.
struct FramePixels {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    int w = 0, h = 0, pitch = 0;

    /// Room for w x h pixels; false when there is no memory for it.
    bool reserve(int width, int height);
    FrameView view() const { return {bytes.get(), w, h, pitch}; }
};

/// Writes the frame as a PNG to `file`; false with the reason in `why`.
bool writeFramePng(const FrameView& frame, const std::string& file, std::string& why);

}  // namespace kel
