#include "platform/sdl/FreshMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/sdl/Workers.h"

namespace kel::fresh {
namespace {
constexpr size_t kPage = 4096;
// Page faults stop coming faster past about four threads; more slices than
// that, so a worker busy with something else holds none of them back.
constexpr int kSlices = 8;
constexpr size_t kMostReadied = size_t(24) << 20;
}  // namespace

void touch(void* p, size_t n) {
    if (!p || n == 0) return;
    auto* bytes = static_cast<volatile unsigned char*>(p);
    workers::run(kSlices, [&](int i) {
        const size_t from = n * size_t(i) / kSlices, to = n * size_t(i + 1) / kSlices;
        if (from == to) return;
        for (size_t at = from; at < to; at += kPage) bytes[at] = 0;
        bytes[to - 1] = 0;  // the slice's last page, whatever the offset of its first
    });
}

void readyHeap(size_t bytes) {
    bytes = std::min(bytes, kMostReadied);
    if (bytes < kPage) return;
    void* block = std::malloc(bytes);
    touch(block, bytes);
    std::free(block);
}

}  // namespace kel::fresh
