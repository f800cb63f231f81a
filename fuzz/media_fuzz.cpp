// The checks made of pictures and sounds before any decoder sees them: the
// first byte picks SVG, PNG or WAV, the rest is the file. A picture the check
// passes must have declared a size within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/MediaCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr size_t kBudget = size_t(20) << 20;
    switch (data[0] % 3) {
        case 0:
        case 1: {
            int w = 0, h = 0;
            const char* file = data[0] % 3 == 0 ? "Images/fuzz.svg" : "Images/fuzz.png";
            if (kel::media::pictureProblem(file, bytes, kBudget, &w, &h).empty() &&
                (w < 1 || h < 1 || w > kel::media::kMaxPictureSide || h > kel::media::kMaxPictureSide ||
                 size_t(w) * size_t(h) * 4 > kBudget))
                std::abort();
            break;
        }
        default:
            kel::media::soundProblem(bytes);
            break;
    }
    return 0;
}
