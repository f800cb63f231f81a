#include "platform/sdl/Png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/MediaCheck.h"

namespace kel::png {
namespace {

const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Every file ends with this chunk; a file without it was cut short.
const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

bool fits(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= uint64_t(media::kMaxPictureSide) && h <= uint64_t(media::kMaxPictureSide);
}

void append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void flushNothing(png_structp) {}

// libpng reports errors by jumping back to the caller's setjmp; its default
// handler would also print them.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

/// Runs the libpng calls of one encoding; false when libpng gave up. Kept
/// apart so that nothing with a destructor lives across the setjmp.
bool encodeInto(std::string& out, const uint8_t* pixels, int w, int h, int stride, bool bgra,
                std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, flushNothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fast settings: a screenshot is written while the player waits.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    if (bgra) png_set_bgr(png);
    for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * size_t(stride));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

/// Reads the header of `file` into `image`; false (nothing to free) for a
/// file that is not a whole PNG of a size the renderer takes.
bool begin(const std::string& file, png_image& image) {
    // A file cut short may still hold every row; it is refused all the same,
    // since what else it lost is unknown.
    if (file.size() < 8 + 25 + 12 || std::memcmp(file.data(), kMagic, 8) != 0 ||
        std::memcmp(file.data() + file.size() - 12, kEnd, 12) != 0)
        return false;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // An absurd declared size is refused before anything is decoded.
    if (!fits(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra) {
    if (!pixels || w <= 0 || h <= 0 || !fits(uint64_t(w), uint64_t(h)) || stride < w * 4) return {};
    std::string out;
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    out.reserve(size_t(w) * size_t(h) + 1024);
    if (!encodeInto(out, pixels, w, h, stride, bgra, rows)) return {};
    return out;
}

bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
    png_image image;
    if (!begin(file, image)) return false;
    image.format = bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    w = int(image.width);
    h = int(image.height);
    out.resize(PNG_IMAGE_SIZE(image));
    // Frees the image on success and on failure alike.
    return png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
}

bool decodeRgbaInto(const std::string& file, int w, int h, uint8_t* dst, size_t pitch, bool bgra) {
    if (!dst || pitch < size_t(w) * 4 || pitch > size_t(INT32_MAX)) return false;
    png_image image;
    if (!begin(file, image)) return false;
    if (image.width != png_uint_32(w) || image.height != png_uint_32(h)) {
        png_image_free(&image);
        return false;
    }
    image.format = bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    // The stride counts components, which are bytes here.
    return png_image_finish_read(&image, nullptr, dst, png_int_32(pitch), nullptr) != 0;
}

}  // namespace kel::png
