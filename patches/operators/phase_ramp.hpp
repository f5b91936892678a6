// Phase ramp with a reset input: a phase in [0, 1] that advances by frequency / sample rate
// per sample and is set by any reset value of 0 or more.
#pragma once

#include <algorithm>
#include <cmath>

#include "operators/lanes.hpp"

namespace ops {

// t wrapped into [0, 1): t - floor(t), once more minus 1 when that rounds up to 1. From -1 up to
// 0, floor(t) is -1: the same subtraction without the floor.
inline double wrap_phase(double t) {
  if (t >= 0 && t < 1) return t;
  double w = t >= -1 && t < 0 ? t - -1.0 : t - std::floor(t);
  if (w >= 1) w -= 1;
  return w;
}

struct PhaseRamp {
  double phase = 0;   // phase of the next sample, wrapped when it is used
  double factor = 0;  // 1 / sample rate (0 until prepared: the phase stands still)

  void prepare(double sample_rate) { factor = 1 / sample_rate; }

  // The phase of this sample: reset when reset >= 0 (a negative reset keeps the ramp running),
  // wrapped once each way (exactly 1 passes), then advanced by frequency_hz.
  double next(double reset, double frequency_hz) {
    double p = reset >= 0 ? reset : phase;
    if (p < 0) p = p + 1;
    if (p > 1) p = p - 1;
    phase = p + frequency_hz * factor;
    return p;
  }

  // n samples of next(-1, frequency_hz[i]) into out. At rest (a phase in [0, 1] other than -0,
  // and every step a zero, which leaves it as it is) that is the phase n times, and the result
  // is true.
  bool run(const double* frequency_hz, double* out, long n) {
    if (rests(frequency_hz, n)) {
      std::fill(out, out + n, phase);
      return true;
    }
    PhaseRamp ramp = *this;  // in a local: the writes to out cannot change it
    for (long i = 0; i < n; ++i) out[i] = ramp.next(-1, frequency_hz[i]);
    *this = ramp;
    return false;
  }

  // True when run() rests on frequencies that are all frequency_hz, however many.
  bool rests_at(double frequency_hz) const { return phase_rests() && frequency_hz * factor == 0; }

 private:
  bool phase_rests() const { return phase >= 0 && phase <= 1 && !std::signbit(phase); }

  bool rests(const double* frequency_hz, long n) const {
    if (!phase_rests()) return false;
    if (n > 0 && frequency_hz[0] * factor != 0) return false;  // a moving ramp shows at once
    // The factor is finite here (an infinite or NaN one gives no zero step), so zero frequencies
    // give zero steps (checked two at a time); others may too (a tiny one times the factor
    // rounds to 0), which the steps themselves tell.
    if (all_equal(frequency_hz, n, 0.0)) return true;
    int moving = 0;
    for (long i = 0; i < n; ++i) moving |= frequency_hz[i] * factor != 0;
    return moving == 0;
  }
};

}  // namespace ops
