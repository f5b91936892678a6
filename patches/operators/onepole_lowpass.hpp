// One-pole low-pass y = x*a + b*y (fused) whose coefficients follow the cutoff in Hz.
#pragma once

#include <cmath>

namespace ops {

struct OnePoleLowpass {
  double last_cutoff = 0;  // Hz, the cutoff the coefficients were made for
  bool recompute = true;   // make the coefficients before the next sample
  double y = 0;            // output state
  double a = 0;            // input weight, limited to [1e-5, 0.99999]
  double b = 0;            // feedback weight
  bool set_up = false;     // reset at least once by the owner's prepare

  // Clears the state and the coefficients; the next sample recomputes them.
  void reset() {
    y = 0;
    a = 0;
    b = 0;
    recompute = true;
    set_up = true;
  }

  double process(double x, double cutoff_hz, double sample_rate) {
    if (recompute || cutoff_hz != last_cutoff) {
      a = 1 - std::exp(-(6.283185307179586 * cutoff_hz) / sample_rate);
      if (a > 0.99999) {
        a = 0.99999;
        b = 9.99999999995449e-06;
      } else if (a < 1e-05) {
        a = 1e-05;
        b = 0.99999;
      } else {
        b = 1 - a;
      }
      last_cutoff = cutoff_hz;
      recompute = false;
    }
    const double out = std::fma(x, a, b * y);
    y = std::isfinite(out) ? out : 0.0;  // a non-finite sample must not stay in the state
    return out;
  }
};

}  // namespace ops
