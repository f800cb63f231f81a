#include "platform/sdl/Workers.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace kel::workers {

int width() {
    // Eight is past the point where a frame's pictures or a screenshot's
    // strips still split usefully; the rest of the machine stays free.
    static const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    return n;
}

namespace {
// Threads started by batches and not yet finished, across every batch: a job
// that runs a batch of its own (a large picture rasterised in strips, while
// other pictures are made beside it) takes only the cores still free.
std::atomic<int> started{0};

int claim(int wanted) {
    int now = started.load();
    while (true) {
        int take = std::max(0, std::min(wanted, width() - 1 - now));
        if (take == 0 || started.compare_exchange_weak(now, now + take)) return take;
    }
}
}  // namespace

void run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    const int extra = count == 1 ? 0 : claim(std::min(count, width()) - 1);
    if (extra == 0) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    // Threads are started per batch: batches come a few times a view, and
    // a thread costs tens of microseconds against milliseconds of pixels.
    std::atomic<int> next{0};
    auto drain = [&] {
        for (int i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(extra));
    for (int t = 0; t < extra; ++t) {
        try {
            helpers.emplace_back(drain);
        } catch (const std::system_error&) {
            break;  // the calling thread does the rest
        }
    }
    drain();
    for (std::thread& h : helpers) h.join();
    started -= extra;
}

}  // namespace kel::workers
