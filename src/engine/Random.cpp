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

uint64_t next() { return gen()(); }

double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

int range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Outputs below `floor` would make the low residues likelier; draw again.
    uint64_t floor = (0 - span) % span;
    uint64_t r;
    do r = next();
    while (r < floor);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

}  // namespace kel::random
