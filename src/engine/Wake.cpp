/*
 * Keeps the smallest time asked for in one number: minus infinity beats every other time, plus
 * infinity means none.
 */
#include "engine/Wake.h"

#include <algorithm>
#include <limits>

namespace kel::wake {
namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
double earliest = kNever;
}  // namespace

void at(double t) { earliest = std::min(earliest, t); }
void soon() { earliest = -kNever; }
double next() { return earliest; }
void clear() { earliest = kNever; }

}  // namespace kel::wake
