// PNG files for screenshots and the rasterised-picture cache, through libpng.
//
// Written with the fast settings (zlib level 1, run-length matching, every
// row filtered by its left neighbour): a screenshot is written in about a
// millisecond, and the files are a third larger than at the default level.
// Read with libpng's checks: the cache's files come back from the data
// folder, where anything may have happened to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::png {

/// Encodes `h` rows of `w` RGBA pixels (`stride` bytes apart; `bgra` when
/// the bytes are B, G, R, A) as a PNG file's bytes. Empty on failure or for
/// a side over the renderer's largest picture.
std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra = false);

/// Decodes a PNG into tightly packed 8-bit rows, as B, G, R, A bytes when
/// `bgra` (R, G, B, A otherwise). False, with nothing promised about `out`,
/// for a damaged or cut-short file, or one that declares a side over the
/// renderer's largest picture (refused before anything is decoded).
bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra = false);

/// Decodes a PNG of exactly `w` x `h` into rows at `dst`, `pitch` bytes
/// apart, as decodeRgba does. False, with nothing promised
/// about `dst`, for a file decodeRgba refuses or one of another size.
bool decodeRgbaInto(const std::string& file, int w, int h, uint8_t* dst, size_t pitch, bool bgra = false);

}  // namespace kel::png
