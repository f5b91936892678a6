// Knob steps of parameters with a fixed number of values.
#include "param/param_step.hpp"

namespace param {

double stepped_delta(uint64_t count, double detent_mul) {
  const double detents = static_cast<double>(count) * detent_mul - 1.0;
  // A lone value on one detent: a step of the whole range takes the knob to either end, as an
  // unbounded step would, without a division by zero.
  if (detents == 0.0) return 1.0;
  return 1.0 / detents;
}

}  // namespace param
