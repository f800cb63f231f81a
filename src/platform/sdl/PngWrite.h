// Writes pictures as PNG quickly: screenshots and the rasterised-picture
// cache favour speed over size (fast deflate over rows filtered by their
// left neighbour, which flat vector art compresses well).
#pragma once
#include <cstdint>
#include <string>

namespace kel::png {

/// Encodes `h` rows of `w` RGBA pixels (`stride` bytes apart; `bgra` when
/// the bytes are B, G, R, A) as a PNG file's bytes. Empty on failure.
std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra = false);

}  // namespace kel::png
