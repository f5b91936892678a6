// Rate divider: follows a phase (0..1) step by step at 1/divisor of its speed, across its wraps;
// a new divisor re-aligns the output with the input at once.
#pragma once

#include <cmath>
#include <cstring>

namespace ops {

struct RateDivider {
  double output = 0;          // accumulated phase
  double previous_input = 0;  // the last input phase
  double divisor = 1;         // divisor in use
  double inverse = 1;         // 1 / divisor, 0 for divisor 0
  bool resync = true;
  double quantum = 1;
  bool set_up = false;

  void reset() {
    output = 0;
    previous_input = 0;
    divisor = 1;
    inverse = 1;
    resync = true;
    quantum = 1;
    set_up = true;
  }

  // True when other is in this state bit for bit: the same inputs then give the same outputs.
  bool same_state(const RateDivider& other) const {
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return same(output, other.output) && same(previous_input, other.previous_input) &&
           same(divisor, other.divisor) && same(inverse, other.inverse) &&
           same(quantum, other.quantum) && resync == other.resync && set_up == other.set_up;
  }

  // Takes divisor m for the coming block (a NaN keeps the divisor in use).
  void set_divisor(double m) {
    if (std::isnan(m) || m == divisor) return;
    divisor = m;
    inverse = m == 0 ? 0 : 1 / m;
    resync = true;
  }

  // One sample of the input phase x. A non-finite x counts as 0.
  double step(double x) {
    if (!std::isfinite(x)) x = 0;
    double d = x - previous_input;
    if (d < -0.5)
      d = d + 1;
    else if (d > 0.5)
      d = d - 1;
    if (resync) {
      const double q = quantum;
      const double m = divisor;
      const double r = q == 0 ? x : x - std::floor(x * q + 0.5) / q;
      const double b = q * m == 0 ? 0 : std::floor(x * q * m + 0.5) / (q * m);
      output = r * inverse + b;
      resync = false;
    } else {
      output = output + d * inverse;
    }
    if (output > 1 || output < 0) output = output - std::floor(output);
    previous_input = x;
    return output;
  }
};

}  // namespace ops
