/*
 * Folds what a frame asks for into one time and one flag, kept until clear().
 */
#include "engine/Wake.h"

#include <algorithm>
#include <limits>

namespace kel::wake {
namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
double earliest = kNever;
bool countedFrames = false;
}  // namespace

void at(double t) { earliest = std::min(earliest, t); }
// Below every finite time, so a later at() cannot delay it.
void soon() { earliest = -kNever; }
void counting() { countedFrames = true; }
double next() { return earliest; }
bool counted() { return countedFrames; }
void clear() {
    earliest = kNever;
    countedFrames = false;
}

}  // namespace kel::wake
