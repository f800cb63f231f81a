// The PNG writer and reader on a screenshot-sized frame of flat art (the
// game's look: large flat fills, soft gradients, small detail): what one
// walkthrough screenshot costs to write and one cached picture to read back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/Png.h"

namespace {

constexpr int kW = 720, kH = 1152;

std::vector<uint8_t> flatArt() {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    uint32_t seed = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(size_t(y) * kW + x) * 4];
            const int band = y / 96;  // walls, floor, panels
            p[0] = uint8_t(40 + band * 17);
            p[1] = uint8_t(60 + band * 9 + (x > 500 ? 30 : 0));
            p[2] = uint8_t(80 + y / 24);  // a gentle gradient
            p[3] = 255;
            if ((x / 12 + y / 12) % 29 == 0) {  // small detail: props and text
                seed = seed * 1103515245u + 12345u;
                p[0] = uint8_t(seed >> 16);
            }
        }
    return px;
}

void BM_PngWriteScreenshot(benchmark::State& state) {
    const std::vector<uint8_t> px = flatArt();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = kel::png::encodeRgba(px.data(), kW, kH, kW * 4);
        bytes = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["file_KiB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_PngWriteScreenshot)->Unit(benchmark::kMillisecond);

void BM_PngReadCachedPicture(benchmark::State& state) {
    const std::vector<uint8_t> px = flatArt();
    const std::string file = kel::png::encodeRgba(px.data(), kW, kH, kW * 4, true);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        int w = 0, h = 0;
        if (!kel::png::decodeRgba(file, w, h, out, true))
            state.SkipWithError("the picture did not read back");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PngReadCachedPicture)->Unit(benchmark::kMillisecond);

}  // namespace
