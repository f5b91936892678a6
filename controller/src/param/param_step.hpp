// Knob steps of parameters with a fixed number of values.
#pragma once

#include <cstdint>

namespace param {

// Normalized step of one knob detent on a parameter with `count` values (an enumeration's
// texts or a number's steps), each value spread over `detent_mul` (>= 1) detents, so that
// the last value is reached from the first in (count x detent_mul - 1) detents:
// 1 / (count x detent_mul - 1). A lone value on one detent steps by the whole range (1)
// instead of dividing by zero; no values at all give -1.
double stepped_delta(uint64_t count, double detent_mul);

}  // namespace param
