#include "engine/Random.h"

#include <random>

namespace kel::random {
namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g(1);
    return g;
}
}  // namespace

void seed(uint64_t s) { gen().seed(s); }
double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen()); }
int range(int lo, int hi) { return lo >= hi ? lo : std::uniform_int_distribution<int>(lo, hi)(gen()); }

}  // namespace kel::random
