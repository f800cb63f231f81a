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

/// The size a picture gives itself, read as every renderer reads it before
/// anything is decoded: after pictureProblem's checks, the size its text or
/// header declares, in w and h. False with the reason in `problem` when the
/// picture is refused; false with `problem` empty when it declares no size
/// of its own (the picture library's natural size then stands).
bool readPictureSize(const std::string& file, const std::string& bytes, size_t maxBytes, float& w, float& h,
                     std::string& problem);

/// The one line a picture that cannot be shown gets: "picture unreadable:
/// FILE (PROBLEM)" when its file `file` is there but refused, and "picture
/// missing: PATH" when it has no size to show at (only a debug line when
/// its file was named already). Nothing when `shown` and no problem.
void logPictureLookup(const std::string& path, const std::string& file, const std::string& problem,
                      bool shown);

/// Why the WAV sound `bytes` must not be played, or "" when it may: not RIFF
/// WAVE, no format or data, or cut short.
std::string soundProblem(const std::string& bytes);

}  // namespace kel::media
