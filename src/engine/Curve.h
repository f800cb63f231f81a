// An animation curve given as keys in the data: (time, value, in-tangent,
// out-tangent), evaluated as cubic Hermite segments.
#pragma once
#include <cstddef>
#include <vector>

namespace kel {

struct CurveKey {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

struct AnimationCurve {
    std::vector<CurveKey> keys;
    /// Value at time t; clamps outside the first and last key. An empty
    /// curve is the identity, so a missing curve leaves an ease linear.
    float evaluate(float t) const;
};

}  // namespace kel
