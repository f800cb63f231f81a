// The one seeded source of every random choice, so the same inputs give the
// same game. The generator (64-bit Mersenne Twister) is fixed by the C++
// standard, but the standard distributions are not, so the mapping onto
// ranges is our own: the same seed picks the same things on every
// standard library, the desktop's, the browser's and the phone's.
#pragma once
#include <cstdint>

namespace kel::random {

/// Restarts the sequence from `s`.
void seed(uint64_t s);
/// The next raw 64-bit output of the generator.
uint64_t next();
/// Uniform in [0, 1), with 53 random bits.
double unit();
/// Uniform integer in [lo, hi], without bias; lo when hi <= lo.
int range(int lo, int hi);

}  // namespace kel::random
