// Fitting a house-ad name or caption from the feed into its widget, for
// texts from a short name up to ones the feed's size cap still lets through:
// the time must not grow with the length of what is cut away.
#include <benchmark/benchmark.h>

#include <string>

#include "services/IconAdScript.h"

namespace {

void BM_FitFeedName(benchmark::State& state) {
    std::string text;
    while (text.size() < size_t(state.range(0)) * 3) text += "脱出ゲーム";
    for (auto _ : state) benchmark::DoNotOptimize(kel::fitFeedText(text, 19, kel::Vec2{166, 40}, 1.3f));
    state.counters["chars"] = double(text.size() / 3);
}
BENCHMARK(BM_FitFeedName)->Arg(10)->Arg(100)->Arg(30000)->Arg(70000)->Unit(benchmark::kMicrosecond);

void BM_FitFeedCaption(benchmark::State& state) {
    std::string text;
    while (text.size() < size_t(state.range(0))) text += "Escape games ";
    for (auto _ : state) benchmark::DoNotOptimize(kel::fitFeedText(text, 26, kel::Vec2{680, 36}, 1.3f));
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_FitFeedCaption)->Arg(40)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
