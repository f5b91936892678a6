// Saturating float-to-integer conversion for the operator families: the runtime's one helper.
#pragma once

#include <cstdint>

#include "runtime/math.hpp"

namespace ops {

// Truncates toward zero and saturates at the range of int64_t; NaN gives 0.
inline int64_t saturate_to_int64(double x) {
  return VORN_Math::vorn_saturate<int64_t>(x);
}

}  // namespace ops
