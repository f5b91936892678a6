// Knob steps of parameters with a fixed number of values.
#pragma once

#include <cstdint>

namespace param {

// Normalized step of one knob detent on a parameter with `count` values (an enumeration's
// texts or a number's steps), each value spread over `detent_mul` (>= 1) detents, so that
// the last value is reached from the first in (count x detent_mul - 1) detents. With fewer
// than two values there is nothing to step to: the step is 0, never a division by zero.
double stepped_delta(uint64_t count, double detent_mul);

}  // namespace param
