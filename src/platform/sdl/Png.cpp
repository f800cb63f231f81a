#include "platform/sdl/Png.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "engine/MediaCheck.h"
#include "platform/sdl/FreshMemory.h"
#include "platform/sdl/Workers.h"

namespace kel::png {
namespace {

// Pictures from this many pixels on are compressed in strips of at least
// this many rows, one a worker.
constexpr size_t kStripPixels = size_t(1) << 16;
constexpr int kStripRows = 64;
// The same on every machine, so a picture's file is the same bytes wherever
// it was written; the strips share out over whatever cores there are.
constexpr int kMostStrips = 8;

// The strip index chunk: ancillary, private, safe to copy.
const char kStripChunk[] = "keLs";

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

// zlib reads parts of its tables before writing them (as it slides its
// window): the memory it is given has its pages written first. (A memset
// would not do: the compiler makes malloc and memset one calloc, which
// leaves fresh memory untouched.)
voidpf zallocWritten(voidpf, uInt items, uInt size) {
    const size_t n = size_t(items) * size_t(size);
    void* p = std::malloc(n);
    fresh::writePages(p, n);
    return p;
}
void zfreeWritten(voidpf, voidpf p) { std::free(p); }

// A strip's deflate run, as zlib left it in its buffer.
struct Packed {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
};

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
    // A large picture is filtered and deflated in horizontal strips at once,
    // each strip its own deflate run ended on a byte boundary (a sync flush),
    // so the runs joined end to end are one valid stream. A strip starts with
    // no history: a few hundred bytes more a strip, for a fraction of the time.
    const int strips = size_t(w) * size_t(h) < kStripPixels ? 1 : std::clamp(h / kStripRows, 1, kMostStrips);
    std::vector<Packed> packed(static_cast<size_t>(strips));
    std::vector<uLong> sums(static_cast<size_t>(strips), 0);  // each strip's Adler-32
    std::vector<char> failed(static_cast<size_t>(strips), 0);
    workers::run(strips, [&](int s) {
        const int y0 = int(int64_t(h) * s / strips), y1 = int(int64_t(h) * (s + 1) / strips);
        const size_t in = size_t(y1 - y0) * rowBytes;
        // Filled before it is read: no time spent clearing it first.
        std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[in]);
        if (!raw) {
            failed[size_t(s)] = 1;
            return;
        }
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = pixels + size_t(y) * size_t(stride);
            unsigned char* dst = raw.get() + size_t(y - y0) * rowBytes;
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
        sums[size_t(s)] = libdeflate_adler32(1, raw.get(), in);
        // Level 1 with run-length matching only: on flat colours the time of
        // a slower level buys little. Raw deflate, framed by hand, so the
        // checksum comes from the faster library.
        z_stream z{};
        z.zalloc = zallocWritten;
        z.zfree = zfreeWritten;
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
            failed[size_t(s)] = 1;
            return;
        }
        const size_t room = deflateBound(&z, uLong(in)) + 16;  // room for the flush marker too
        std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[room]);
        const bool last = s + 1 == strips;
        int rc = Z_MEM_ERROR;
        if (out) {
            z.next_in = raw.get();
            z.avail_in = uInt(in);
            z.next_out = out.get();
            z.avail_out = uInt(room);
            rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        }
        if ((last ? rc != Z_STREAM_END : rc != Z_OK) || z.avail_in != 0)
            failed[size_t(s)] = 1;
        else
            packed[size_t(s)] = {std::move(out), size_t(z.total_out)};
        deflateEnd(&z);
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return {};
    uLong sum = sums[0];
    for (int k = 1; k < strips; ++k) {
        const int64_t rows = int64_t(h) * (k + 1) / strips - int64_t(h) * k / strips;
        sum = adler32_combine(sum, sums[size_t(k)], z_off_t(size_t(rows) * rowBytes));
    }

    size_t stream = 2 + 4;
    for (const Packed& p : packed) stream += p.size;

    std::string out(reinterpret_cast<const char*>(kMagic), 8);
    out.reserve(stream + size_t(strips) * 8 + 128);
    std::string header;
    be32(header, uint32_t(w));
    be32(header, uint32_t(h));
    header += char(8);               // bits per channel
    header += char(6);               // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    if (strips > 1) {
        // Where each strip's rows and deflate run begin, for a reader that
        // inflates them side by side; other readers skip the chunk.
        std::string index;
        be32(index, uint32_t(strips));
        size_t at = 2;
        for (int k = 0; k < strips; ++k) {
            be32(index, uint32_t(int64_t(h) * k / strips));
            be32(index, uint32_t(at));
            at += packed[size_t(k)].size;
        }
        chunk(out, kStripChunk, index.data(), index.size());
    }
    // The image data, put together in place: the strips' runs between the
    // stream's header and its checksum.
    be32(out, uint32_t(stream));
    const size_t at = out.size();
    out += "IDAT";
    out += char(0x78);  // deflate, 32 KiB window
    out += char(0x01);  // fastest; header check bits
    for (const Packed& p : packed) out.append(reinterpret_cast<const char*>(p.bytes.get()), p.size);
    be32(out, uint32_t(sum));
    be32(out, libdeflate_crc32(0, out.data() + at, stream + 4));
    chunk(out, "IEND", nullptr, 0);
    return out;
}

namespace {

uint32_t readBe32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

namespace {

// Where decoded rows go, asked once the header is read: the first row, and
// the bytes from one row to the next; null refuses the picture.
using Place = std::function<uint8_t*(uint32_t w, uint32_t h, size_t& pitch)>;

bool decodeStripsTo(const std::string& file, int& w, int& h, const Place& place, bool bgra) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const size_t size = file.size();
    if (size < 8 || std::memcmp(bytes, kMagic, 8) != 0) return false;
    // The chunks, each checked whole: IHDR first, then our strip index, one
    // or more IDAT, IEND last; anything else this reader does not take.
    uint32_t width = 0, height = 0;
    const unsigned char* index = nullptr;
    size_t indexSize = 0;
    std::string joined;  // the IDAT data, when it comes in more than one chunk
    const unsigned char* stream = nullptr;
    size_t streamSize = 0, idats = 0;
    bool ended = false;
    for (size_t at = 8; at < size && !ended;) {
        if (size - at < 12) return false;
        const uint32_t n = readBe32(bytes + at);
        if (n > size - at - 12) return false;
        const unsigned char* type = bytes + at + 4;
        const unsigned char* data = type + 4;
        if (readBe32(data + n) != libdeflate_crc32(0, type, size_t(n) + 4)) return false;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (at == 8) {
            if (name != "IHDR" || n != 13) return false;
            width = readBe32(data);
            height = readBe32(data + 4);
            // 8-bit RGBA, deflate, standard filters, not interlaced
            if (!fits(width, height) || data[8] != 8 || data[9] != 6 || data[10] || data[11] || data[12])
                return false;
        } else if (name == kStripChunk) {
            if (index || idats) return false;
            index = data;
            indexSize = n;
        } else if (name == "IDAT") {
            if (idats++ == 0) {
                stream = data;
                streamSize = n;
            } else {
                if (idats == 2) joined.assign(reinterpret_cast<const char*>(stream), streamSize);
                joined.append(reinterpret_cast<const char*>(data), n);
            }
        } else if (name == "IEND") {
            ended = n == 0 && at + 12 == size;
            if (!ended) return false;
        } else {
            return false;
        }
        at += size_t(n) + 12;
    }
    if (!ended || !idats || (index && indexSize < 4)) return false;
    if (idats > 1) {
        stream = reinterpret_cast<const unsigned char*>(joined.data());
        streamSize = joined.size();
    }
    // The strips: rows rising from 0, deflate runs rising inside the stream,
    // between its two-byte header and four-byte checksum. A file without an
    // index is one strip.
    // Only the 32 KiB window this writer declares: the picture library holds
    // a stream to a smaller declared window, which libdeflate does not.
    const uint32_t strips = index ? readBe32(index) : 1;
    if ((index && (strips < 2 || indexSize != 4 + size_t(strips) * 8)) || strips > height ||
        streamSize < 2 + 4 || (stream[0] & 0x0f) != 8 || (stream[0] >> 4) != 7 || (stream[1] & 0x20) ||
        ((unsigned(stream[0]) << 8) | stream[1]) % 31 != 0)
        return false;
    std::vector<uint32_t> firstRow(strips + 1, 0), from(strips + 1, 2);
    for (uint32_t k = 0; k < strips && index; ++k) {
        firstRow[k] = readBe32(index + 4 + k * 8);
        from[k] = readBe32(index + 8 + k * 8);
        if (k == 0 ? firstRow[k] != 0 || from[k] != 2
                   : firstRow[k] <= firstRow[k - 1] || from[k] <= from[k - 1])
            return false;
    }
    firstRow[strips] = height;
    from[strips] = uint32_t(streamSize - 4);
    if (firstRow[strips - 1] >= height || from[strips - 1] >= from[strips]) return false;

    const size_t rowBytes = size_t(width) * 4 + 1;
    size_t pitch = 0;
    uint8_t* image = place(width, height, pitch);
    if (!image) return false;
    // The filtered rows of every strip, each strip in its own part; filled
    // before they are read, so not cleared first.
    std::unique_ptr<unsigned char[]> filtered(new (std::nothrow) unsigned char[rowBytes * height]);
    if (!filtered) return false;
    std::vector<char> failed(strips, 0);
    std::vector<uLong> sums(strips, 0);  // each strip's Adler-32, joined below
    workers::run(int(strips), [&](int k) {
        const size_t s = size_t(k);
        const bool last = s + 1 == strips;
        const size_t rows = firstRow[s + 1] - firstRow[s], want = rows * rowBytes;
        const unsigned char* in = stream + from[s];
        size_t inSize = from[s + 1] - from[s];
        // A strip but the last ends on a sync flush, not on a final block:
        // an empty final block after it makes it a whole deflate stream.
        std::unique_ptr<unsigned char[]> closed;
        if (!last) {
            closed.reset(new (std::nothrow) unsigned char[inSize + 2]);
            if (!closed) {
                failed[s] = 1;
                return;
            }
            std::memcpy(closed.get(), in, inSize);
            closed[inSize] = 0x03;  // final, fixed codes, end of block
            closed[inSize + 1] = 0x00;
            in = closed.get();
            inSize += 2;
        }
        unsigned char* raw = filtered.get() + size_t(firstRow[s]) * rowBytes;
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        size_t used = 0, made = 0;
        // Every row of the strip from exactly the strip's bytes.
        if (!inflater ||
            libdeflate_deflate_decompress_ex(inflater, in, inSize, raw, want, &used, &made) !=
                LIBDEFLATE_SUCCESS ||
            used != inSize || made != want) {
            if (inflater) libdeflate_free_decompressor(inflater);
            failed[s] = 1;
            return;
        }
        libdeflate_free_decompressor(inflater);
        sums[s] = libdeflate_adler32(1, raw, want);
        // A row is undone from itself alone ("None" and "Sub" filters), so
        // strips are undone apart too; other filters are left to the library.
        for (size_t r = 0; r < rows; ++r) {
            unsigned char* row = raw + r * rowBytes;
            if (row[0] > 1) {
                failed[s] = 1;
                return;
            }
            if (row[0] == 1)
                for (size_t i = 5; i < rowBytes; ++i) row[i] = uint8_t(row[i] + row[i - 4]);
            const unsigned char* src = row + 1;
            uint8_t* dst = image + (size_t(firstRow[s]) + r) * pitch;
            if (!bgra) {
                std::memcpy(dst, src, size_t(width) * 4);
                continue;
            }
            for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = src[3];
            }
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
    uLong sum = sums[0];
    for (uint32_t k = 1; k < strips; ++k)
        sum = adler32_combine(sum, sums[k], z_off_t(size_t(firstRow[k + 1] - firstRow[k]) * rowBytes));
    if (readBe32(stream + streamSize - 4) != uint32_t(sum)) return false;
    w = int(width);
    h = int(height);
    return true;
}

}  // namespace

bool decodeStrips(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
    return decodeStripsTo(
        file, w, h,
        [&out](uint32_t width, uint32_t height, size_t& pitch) {
            pitch = size_t(width) * 4;
            out.resize(pitch * height);
            return out.data();
        },
        bgra);
}

bool decodeRgbaInto(const std::string& file, int w, int h, uint8_t* dst, size_t pitch, bool bgra) {
    if (!dst || w <= 0 || h <= 0 || pitch < size_t(w) * 4) return false;
    int gotW = 0, gotH = 0;
    if (decodeStripsTo(
            file, gotW, gotH,
            [&](uint32_t width, uint32_t height, size_t& rowPitch) -> uint8_t* {
                rowPitch = pitch;
                return width == uint32_t(w) && height == uint32_t(h) ? dst : nullptr;
            },
            bgra))
        return true;
    std::vector<uint8_t> whole;
    if (!decodeWithLibrary(file, gotW, gotH, whole, bgra) || gotW != w || gotH != h) return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * pitch, whole.data() + size_t(y) * w * 4, size_t(w) * 4);
    return true;
}

bool decodeRgba(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
    return decodeStrips(file, w, h, out, bgra) || decodeWithLibrary(file, w, h, out, bgra);
}

bool decodeWithLibrary(const std::string& file, int& w, int& h, std::vector<uint8_t>& out, bool bgra) {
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
