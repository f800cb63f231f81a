#include "platform/sdl/Png.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/MediaCheck.h"
#include "platform/sdl/Workers.h"

namespace kel::png {
namespace {

// Pictures from this many pixels on are compressed in strips of at least
// this many rows, one a worker.
constexpr size_t kStripPixels = size_t(1) << 18;
constexpr int kStripRows = 64;

const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Every file ends with this chunk; a file without it was cut short.
const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

bool fits(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= uint64_t(media::kMaxPictureSide) && h <= uint64_t(media::kMaxPictureSide);
}

void be32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void chunk(std::string& out, const char* type, const void* data, size_t n) {
    be32(out, uint32_t(n));
    size_t at = out.size();
    out.append(type, 4);
    if (n) out.append(static_cast<const char*>(data), n);
    be32(out, libdeflate_crc32(0, out.data() + at, n + 4));
}

}  // namespace

std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra) {
    if (!pixels || w <= 0 || h <= 0 || !fits(uint64_t(w), uint64_t(h)) || stride < w * 4) return {};
    const size_t rowBytes = size_t(w) * 4 + 1;
    std::vector<unsigned char> raw(rowBytes * size_t(h));
    // A large picture is filtered and deflated in horizontal strips at once,
    // each strip its own deflate run ended on a byte boundary (a sync flush),
    // so the runs joined end to end are one valid stream. A strip starts with
    // no history: a few hundred bytes more a strip, for a fraction of the time.
    const int strips =
        size_t(w) * size_t(h) < kStripPixels ? 1 : std::clamp(h / kStripRows, 1, workers::width());
    std::vector<std::vector<unsigned char>> packed(static_cast<size_t>(strips));
    std::vector<char> failed(static_cast<size_t>(strips), 0);
    workers::run(strips, [&](int s) {
        const int y0 = int(int64_t(h) * s / strips), y1 = int(int64_t(h) * (s + 1) / strips);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = pixels + size_t(y) * size_t(stride);
            unsigned char* dst = raw.data() + size_t(y) * rowBytes;
            *dst++ = 1;  // filter "Sub": each byte minus the same channel of the pixel to its left
            uint8_t prev[4] = {0, 0, 0, 0};
            for (int x = 0; x < w; ++x, src += 4, dst += 4) {
                uint8_t px[4] = {src[0], src[1], src[2], src[3]};
                if (bgra) std::swap(px[0], px[2]);
                for (int c = 0; c < 4; ++c) {
                    dst[c] = uint8_t(px[c] - prev[c]);
                    prev[c] = px[c];
                }
            }
        }
        // Level 1 with run-length matching only: on flat colours the time of
        // a slower level buys little. Raw deflate, framed by hand, so the
        // checksum comes from the faster library.
        z_stream z{};
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
            failed[size_t(s)] = 1;
            return;
        }
        const size_t in = size_t(y1 - y0) * rowBytes;
        std::vector<unsigned char>& out = packed[size_t(s)];
        out.resize(deflateBound(&z, uLong(in)) + 16);  // room for the flush marker too
        z.next_in = raw.data() + size_t(y0) * rowBytes;
        z.avail_in = uInt(in);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const bool last = s + 1 == strips;
        int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        if ((last ? rc != Z_STREAM_END : rc != Z_OK) || z.avail_in != 0) failed[size_t(s)] = 1;
        out.resize(z.total_out);
        deflateEnd(&z);
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return {};

    std::string data;
    size_t total = 2 + 4;
    for (const auto& p : packed) total += p.size();
    data.reserve(total);
    data += char(0x78);  // deflate, 32 KiB window
    data += char(0x01);  // fastest; header check bits
    for (const auto& p : packed) data.append(reinterpret_cast<const char*>(p.data()), p.size());
    be32(data, libdeflate_adler32(1, raw.data(), raw.size()));

    std::string out(reinterpret_cast<const char*>(kMagic), 8);
    out.reserve(data.size() + 64);
    std::string header;
    be32(header, uint32_t(w));
    be32(header, uint32_t(h));
    header += char(8);               // bits per channel
    header += char(6);               // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", data.data(), data.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
    // A file cut short may still hold every row; it is refused all the same,
    // since what else it lost is unknown.
    if (file.size() < 8 + 25 + 12 || std::memcmp(file.data(), kMagic, 8) != 0 ||
        std::memcmp(file.data() + file.size() - 12, kEnd, 12) != 0)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // An absurd declared size is refused before anything is decoded.
    if (!fits(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    w = int(image.width);
    h = int(image.height);
    out.resize(PNG_IMAGE_SIZE(image));
    // Frees the image on success and on failure alike.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return false;
    return true;
}

}  // namespace kel::png
