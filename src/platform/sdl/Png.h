// PNG files for screenshots and the rasterised-picture cache.
//
// Files of our own making are read by our own reader: large ones carry an
// index of their strips, inflated side by side (one file no library can
// split), and small ones are one strip. Every checksum is checked, and a
// file of any other form, or any doubt, goes to the picture library
// (libpng): the cache's files come back from the data folder, where anything
// may have happened to them.
//
// Writing stays our own small container around zlib, because it is the
// walkthrough's largest cost and the library cannot match it: with the same
// settings (level 1, run-length matching, every row filtered by its left
// neighbour) libpng writes the very same bytes but takes about 1.25x the time
// on the game's 720 x 1152 screenshots, the difference being zlib's own
// checksums, which the library cannot hand to a faster one. Here zlib only
// deflates (a large picture in strips, one a core) and libdeflate sums.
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
/// apart, as decodeRgba does. False, with nothing promised about `dst`, for a
/// file decodeRgba refuses or one of another size.
bool decodeRgbaInto(const std::string& file, int w, int h, uint8_t* dst, size_t pitch, bool bgra = false);

/// decodeRgba by the picture library alone (the fuzzer holds the two readers
/// to the same pixels).
bool decodeWithLibrary(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra = false);

/// The fast way decodeRgba reads the files this writer made: their strips
/// inflated side by side from the index the writer leaves in a private chunk
/// (a file without one is one strip), rows filtered "None" or "Sub" only.
/// Every chunk's checksum and the stream's are checked. False, with
/// nothing promised about `out`, for any file not of exactly that form (and
/// decodeRgba then hands it to the library).
bool decodeStrips(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra = false);

}  // namespace kel::png
