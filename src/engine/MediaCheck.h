// Checks of picture and sound files made before any decoder sees them: a file
// cut short would decode in part and show half a picture without a word, and
// a file that declares an absurd size would take all memory to decode.
#pragma once
#include <cstddef>
#include <string>

namespace kel::media {

/// No picture is decoded with a side longer than this.
constexpr int kMaxPictureSide = 8192;

/// Why the picture `bytes` (read from `file`, whose ending says SVG or PNG) must
/// not be decoded, or "" when it may. A picture of more than `maxBytes` pixel
/// bytes (4 a pixel) is refused too. The declared size goes to w and h when
/// known. Reads only the text or header: nothing is decoded.
std::string pictureProblem(const std::string& file, const std::string& bytes, size_t maxBytes,
                           int* w = nullptr, int* h = nullptr);

/// Why the WAV sound `bytes` must not be played, or "" when it may: not RIFF
/// WAVE, no format or data, or cut short.
std::string soundProblem(const std::string& bytes);

}  // namespace kel::media
