// PNG files written quickly, and read quickly when we wrote them: screenshots
// and the rasterised-picture cache favour speed over size (fast deflate over
// rows filtered by their left neighbour, which flat vector art compresses well).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kel::png {

/// Encodes `h` rows of `w` RGBA pixels (`stride` bytes apart; `bgra` when
/// the bytes are B, G, R, A) as a PNG file's bytes. Empty on failure.
std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra = false);

/// Decodes an 8-bit RGBA, non-interlaced PNG (what encodeRgba writes, any
/// row filter) into tightly packed rows, as B, G, R, A bytes when `bgra`.
/// False, with nothing promised about `out`, for anything else or a damaged file.
bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra = false);

}  // namespace kel::png
