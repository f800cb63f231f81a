// The one seeded source of every random choice, so the same inputs give the
// same game.
#pragma once
#include <cstdint>

namespace kel::random {

void seed(uint64_t s);
/// Uniform in [0, 1).
double unit();
/// Uniform integer in [lo, hi].
int range(int lo, int hi);

}  // namespace kel::random
