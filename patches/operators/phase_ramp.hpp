// Phase ramp with a reset input: a phase in [0, 1] that advances by frequency / sample rate
// per sample and is set by any reset value of 0 or more.
#pragma once

#include <algorithm>
#include <cmath>

#include "operators/lanes.hpp"
#include "operators/pick.hpp"

namespace ops {

// t wrapped into [0, 1): t - floor(t), once more minus 1 when that rounds up to 1. From -1 up to
// 0, floor(t) is -1: the same subtraction without the floor.
inline double wrap_phase(double t) {
  if (t >= 0 && t < 1) return t;
  double w = t >= -1 && t < 0 ? t - -1.0 : t - std::floor(t);
  if (w >= 1) w -= 1;
  return w;
}

// A ramp's phase wrapped once each way: below 0 a cycle up, then above 1 a cycle down (exactly
// 1 passes, a NaN stays).
inline double wrap_once(double p) {
  if (p < 0) p = p + 1;
  if (p > 1) p = p - 1;
  return p;
}
// The same for two phases side by side.
inline Lanes wrap_once(Lanes p) {
  const Lanes zero = {0, 0}, one = {1, 1};
  p = p < zero ? p + one : p;
  return p > one ? p - one : p;
}

// out[i] = wrap_phase(phase[i] - 0.5): the phases half a cycle on (out apart from phase).
inline void half_cycle_on(const double* phase, double* out, long n) {
  // A phase in [-0.5, 1.5) gives t in [-1, 1), which wrap_phase takes to t, or to t + 1 less 1
  // again where that rounds up to 1; the block is made so, four at a time, unless a phase lies
  // outside (or is NaN).
  int outside = 0;
  for (long i = 0; i < n; ++i) {
    const double t = phase[i] - 0.5;
    const double w = pick(t < 0, t - -1.0, t);
    out[i] = pick(w >= 1, w - 1, w);
    outside |= !(t >= -1) | !(t < 1);
  }
  if (outside != 0)
    for (long i = 0; i < n; ++i) out[i] = wrap_phase(phase[i] - 0.5);
}

struct PhaseRamp {
  double phase = 0;   // phase of the next sample, wrapped when it is used
  double factor = 0;  // 1 / sample rate (0 until prepared: the phase stands still)

  void prepare(double sample_rate) { factor = 1 / sample_rate; }

  // The phase of this sample: reset when reset >= 0 (a negative reset keeps the ramp running),
  // wrapped once each way (exactly 1 passes), then advanced by frequency_hz.
  double next(double reset, double frequency_hz) {
    const double p = wrap_once(reset >= 0 ? reset : phase);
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

  // run(), the same phases and result, with the phases of a ramp moving at one frequency all
  // block made four at a time where it can (stepped()).
  bool run_block(const double* frequency_hz, double* out, long n) {
    if (steps_fit(n) && all_equal(frequency_hz, n, frequency_hz[0]) &&
        stepped(frequency_hz[0], out, n))
      return false;
    return run(frequency_hz, out, n);
  }
  // The same at one frequency all block.
  bool run_block(double frequency_hz, double* out, long n) {
    if (steps_fit(n) && stepped(frequency_hz, out, n)) return false;
    // The frequencies in out: run() reads each before it writes the phase over it.
    std::fill_n(out, n, frequency_hz);
    return run(out, out, n);
  }

  // True when run() rests on frequencies that are all frequency_hz, however many.
  bool rests_at(double frequency_hz) const { return phase_rests() && frequency_hz * factor == 0; }

 private:
  static bool steps_fit(long n) { return n >= 2 && n <= (long{1} << 30); }

  // The phases of a ramp moving at one frequency all block (n from 2 to 2^30), made four at a
  // time: false, with out's contents undefined and the ramp untouched, when the ramp rests or
  // wraps or its steps do not keep one spacing.
  bool stepped(double frequency_hz, double* out, long n) {
    // Each phase is the one before plus the step s, rounded. Between wraps and within one
    // binade these sums are p0 + k d exactly, d the first step as rounded; the candidates
    // p0 + k d are made so and kept when each one's next phase, the sum as the ramp rounds it,
    // is the next candidate and inside 0..1 (no wrap): then, from p0 on, they are the ramp's
    // phases.
    const double s = frequency_hz * factor;
    if (s == 0) return false;
    const double p0 = wrap_once(phase);
    const double d = (p0 + s) - p0;
    out[0] = p0;
    int off = 0;
    for (int k = 1; k < int(n); ++k) {
      const double before = p0 + double(k - 1) * d;
      const double c = p0 + double(k) * d;
      out[k] = c;
      off |= (before + s != c) | !(c >= 0) | !(c <= 1);
    }
    if (off != 0) return false;
    phase = out[n - 1] + s;
    return true;
  }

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
