/*
 * Turns a block of four-byte pixels into a complete PNG held in memory. encodeRgba filters one row
 * at a time into a small buffer and feeds it to a single zlib stream, so no filtered copy of the
 * whole picture is made. Once that stream has ended, the signature goes out, then chunk frames the
 * header, the compressed data and the end marker.
 */
#include "platform/sdl/PngWrite.h"

#include <zlib.h>

#include <utility>
#include <vector>

namespace kel::png {
namespace {

void be32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void chunk(std::string& out, const char* type, const unsigned char* data, size_t n) {
    be32(out, uint32_t(n));
    // The checksum covers type and data but not the length, so its start is marked after the
    // length: IHDR's 13 bytes are summed as 17.
    size_t at = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), n);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + at), uInt(n + 4));
    be32(out, uint32_t(crc));
}

}  // namespace

std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra) {
    if (!pixels || w <= 0 || h <= 0 || stride < w * 4) return {};
    const size_t rowBytes = size_t(w) * 4;
    z_stream z{};
    // Level 1 with run-length matching: most of the time of a slower level
    // buys little on flat colours.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    std::vector<unsigned char> row(rowBytes + 1), packed;
    // Sized for the worst case, one filter byte a row included, because the loop below never grows
    // the buffer.
    packed.resize(deflateBound(&z, uLong((rowBytes + 1) * size_t(h))));
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    bool ok = true;
    int rc = Z_OK;
    for (int y = 0; y < h && ok; ++y) {
        const uint8_t* src = pixels + size_t(y) * size_t(stride);
        row[0] = 1;  // filter "Sub": each byte minus the same channel of the pixel to its left
        unsigned char* dst = row.data() + 1;
        // Back to zero for each row, so its first pixel is stored unchanged: reds 10, 12, 11
        // become 10, 2, 255, wrapping modulo 256.
        uint8_t prev[4] = {0, 0, 0, 0};
        for (int x = 0; x < w; ++x, src += 4, dst += 4) {
            uint8_t px[4] = {src[0], src[1], src[2], src[3]};
            if (bgra) std::swap(px[0], px[2]);
            for (int c = 0; c < 4; ++c) {
                dst[c] = uint8_t(px[c] - prev[c]);
                prev[c] = px[c];
            }
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        rc = deflate(&z, y + 1 == h ? Z_FINISH : Z_NO_FLUSH);
        ok = (rc == Z_OK || rc == Z_STREAM_END) && z.avail_in == 0;
    }
    // Z_OK after the last row would mean the stream's end was not all written.
    ok = ok && rc == Z_STREAM_END;
    size_t packedSize = packed.size() - z.avail_out;
    deflateEnd(&z);
    if (!ok) return {};

    static const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::string out(reinterpret_cast<const char*>(kMagic), 8);
    out.reserve(packedSize + 64);
    std::string header;
    be32(header, uint32_t(w));
    be32(header, uint32_t(h));
    header += char(8);               // bits per channel
    header += char(6);               // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", reinterpret_cast<const unsigned char*>(header.data()), header.size());
    chunk(out, "IDAT", packed.data(), packedSize);
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace kel::png
