#include "platform/sdl/FreshMemory.h"

#include <algorithm>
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

void writePages(void* p, size_t n) {
    if (!p || n == 0) return;
    auto* bytes = static_cast<volatile unsigned char*>(p);
    for (size_t at = 0; at < n; at += kPage) bytes[at] = 0;
    bytes[n - 1] = 0;  // the last page, whatever the offset of the first
}

void touch(void* p, size_t n) {
    if (!p || n == 0) return;
    auto* bytes = static_cast<unsigned char*>(p);
    workers::run(kSlices, [&](int i) {
        const size_t from = n * size_t(i) / kSlices, to = n * size_t(i + 1) / kSlices;
        writePages(bytes + from, to - from);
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
