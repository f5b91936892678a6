// Knob steps of parameters with a fixed number of values.
#include "param/param_step.hpp"

namespace param {

double stepped_delta(uint64_t count, double detent_mul) {
  if (count < 2) return 0.0;
  const double detents = static_cast<double>(count) * detent_mul - 1.0;
  return detents > 0.0 ? 1.0 / detents : 0.0;
}

}  // namespace param
