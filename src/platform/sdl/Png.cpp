#include "platform/sdl/Png.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace kel::png {
namespace {

const unsigned char kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Pictures larger than this are not ours to read back (16384 x 16384 RGBA).
constexpr uint64_t kMaxPixels = uint64_t(16384) * 16384;

void be32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

uint32_t readBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void chunk(std::string& out, const char* type, const void* data, size_t n) {
    be32(out, uint32_t(n));
    size_t at = out.size();
    out.append(type, 4);
    if (n) out.append(static_cast<const char*>(data), n);
    be32(out, libdeflate_crc32(0, out.data() + at, n + 4));
}

struct Decompressor {
    libdeflate_decompressor* d;
    ~Decompressor() {
        if (d) libdeflate_free_decompressor(d);
    }
};

uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

std::string encodeRgba(const uint8_t* pixels, int w, int h, int stride, bool bgra) {
    if (!pixels || w <= 0 || h <= 0 || stride < w * 4 || uint64_t(w) * uint64_t(h) > kMaxPixels) return {};
    const size_t rowBytes = size_t(w) * 4 + 1;
    std::vector<unsigned char> raw(rowBytes * size_t(h));
    for (int y = 0; y < h; ++y) {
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
    // Level 1 with run-length matching only: on flat colours the time of a
    // slower level buys little. Raw deflate, framed by hand, so the checksum
    // comes from the faster library.
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return {};
    std::vector<unsigned char> packed(2 + deflateBound(&z, uLong(raw.size())) + 4);
    packed[0] = 0x78;  // deflate, 32 KiB window
    packed[1] = 0x01;  // fastest; header check bits
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = packed.data() + 2;
    z.avail_out = uInt(packed.size() - 6);
    int rc = deflate(&z, Z_FINISH);
    size_t packedSize = 2 + z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    uint32_t adler = libdeflate_adler32(1, raw.data(), raw.size());
    for (int k = 3; k >= 0; --k) packed[packedSize++] = uint8_t(adler >> (8 * k));

    std::string out(reinterpret_cast<const char*>(kMagic), 8);
    out.reserve(packedSize + 64);
    std::string header;
    be32(header, uint32_t(w));
    be32(header, uint32_t(h));
    header += char(8);               // bits per channel
    header += char(6);               // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", packed.data(), packedSize);
    chunk(out, "IEND", nullptr, 0);
    return out;
}

bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data());
    const size_t n = file.size();
    if (n < 8 + 25 || std::memcmp(p, kMagic, 8) != 0) return false;
    std::string idat;
    bool header = false, end = false;
    for (size_t at = 8; at + 12 <= n && !end;) {
        uint32_t len = readBe32(p + at);
        if (len > n - at - 12) return false;
        const unsigned char* type = p + at + 4;
        const unsigned char* body = p + at + 8;
        if (readBe32(body + len) != libdeflate_crc32(0, type, len + 4)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return false;
            w = int(readBe32(body));
            h = int(readBe32(body + 4));
            // 8-bit RGBA, deflate, standard filters, no interlace: what we write.
            if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > kMaxPixels || body[8] != 8 || body[9] != 6 ||
                body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.append(reinterpret_cast<const char*>(body), len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        }
        at += size_t(len) + 12;
    }
    if (!header || !end || idat.empty()) return false;
    const size_t rowBytes = size_t(w) * 4 + 1;
    std::vector<unsigned char> raw(rowBytes * size_t(h));
    Decompressor dec{libdeflate_alloc_decompressor()};
    if (!dec.d) return false;
    size_t got = 0;
    if (libdeflate_zlib_decompress(dec.d, idat.data(), idat.size(), raw.data(), raw.size(), &got) !=
            LIBDEFLATE_SUCCESS ||
        got != raw.size())
        return false;
    const size_t stride = size_t(w) * 4;
    out.resize(stride * size_t(h));
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = raw.data() + size_t(y) * rowBytes;
        const unsigned filter = *src++;
        uint8_t* row = out.data() + size_t(y) * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        switch (filter) {
            case 0:
                std::memcpy(row, src, stride);
                break;
            case 1:  // what we write: one pass, left to right
                std::memcpy(row, src, 4);
                for (size_t x = 4; x < stride; ++x) row[x] = uint8_t(src[x] + row[x - 4]);
                break;
            case 2:
                for (size_t x = 0; x < stride; ++x) row[x] = uint8_t(src[x] + (up ? up[x] : 0));
                break;
            case 3:
                for (size_t x = 0; x < stride; ++x)
                    row[x] = uint8_t(src[x] + ((x >= 4 ? row[x - 4] : 0) + (up ? up[x] : 0)) / 2);
                break;
            case 4:
                for (size_t x = 0; x < stride; ++x) {
                    int a = x >= 4 ? row[x - 4] : 0, b = up ? up[x] : 0, c = up && x >= 4 ? up[x - 4] : 0;
                    row[x] = uint8_t(src[x] + paeth(a, b, c));
                }
                break;
            default:
                return false;
        }
    }
    if (bgra)
        for (size_t i = 0; i < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return true;
}

}  // namespace kel::png
