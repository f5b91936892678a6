// Number box: holds one value, optionally range-limited, truncated unless its format is 6.
#pragma once

#include <cmath>

#include "operators/saturate.hpp"

namespace ops {

struct NumberBox {
  // Format 6 keeps fractions; every other format truncates toward zero.
  static constexpr long FLOAT_FORMAT = 6;

  double value = 0;
  long format = FLOAT_FORMAT;
  bool ranged = false;
  double minimum = 0;
  double maximum = 0;

  static NumberBox with_range(double lo, double hi) {
    NumberBox box;
    box.ranged = true;
    box.minimum = lo;
    box.maximum = hi;
    return box;
  }

  // Takes a new value and returns what the box now holds (and passes on).
  double set(double v) {
    v = limit(v);
    if (format != FLOAT_FORMAT) v = limit(std::trunc(v));
    value = v;
    return v;
  }

  // What the box shows for the value it holds: truncated unless its format is 6 (a bang
  // passes this on and leaves the value as it is).
  double shown() const { return format != FLOAT_FORMAT ? limit(std::trunc(value)) : value; }

  // A "format" message: 6 above 6, 0 below 0, otherwise the value truncated.
  void set_format(double f) {
    if (f > 6)
      format = 6;
    else if (f < 0)
      format = 0;
    else
      format = static_cast<long>(saturate_to_int64(f));
  }

 private:
  double limit(double v) const {
    if (!ranged) return v;
    if (v < minimum) return minimum;
    if (v > maximum) return maximum;
    return v;
  }
};

}  // namespace ops
