// Saturating float-to-integer conversion: every double maps to a defined integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ops {

// Truncates toward zero and saturates at the range of int64_t; NaN gives 0.
inline int64_t saturate_to_int64(double x) {
  constexpr double LIMIT = 9223372036854775808.0;  // 2^63
  if (std::isnan(x)) return 0;
  if (x >= LIMIT) return std::numeric_limits<int64_t>::max();
  if (x < -LIMIT) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

}  // namespace ops
