// Parameter value as its setter keeps it: limited to its range, with the value last
// reported as a state change.
#pragma once

#include <cmath>

namespace ops {

struct Parameter {
  double minimum = 0;
  double maximum = 1;
  bool enumerated = false;  // values are whole numbers (indices of texts)
  double value = 0;
  double last_notified = 0;  // the value last reported as a change of state

  // Limits v to the range (and rounds it, halves away from zero, when enumerated) and stores
  // it. A NaN changes nothing and returns false, so it never reaches what the value drives.
  bool set(double v) {
    if (std::isnan(v)) return false;
    if (v > maximum)
      v = maximum;
    else if (v < minimum)
      v = minimum;
    if (enumerated) v = std::round(v);
    value = v;
    return true;
  }

  // True once per change of the stored value: the owner then tells its engine.
  bool take_state_change() {
    if (value == last_notified) return false;
    last_notified = value;
    return true;
  }
};

}  // namespace ops
