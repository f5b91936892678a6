// One-pole low-pass y = x*a + b*y (fused) whose coefficients follow the cutoff in Hz.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>

#include "operators/apart.hpp"
#include "operators/block_step.hpp"
#include "operators/lanes.hpp"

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

  // The bare recurrence: the next output for input x after the output `last`.
  OPS_INLINE static double step(double x, double a, double b, double last) {
    return std::fma(x, a, b * last);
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
    const double out = step(x, a, b, y);
    y = std::isfinite(out) ? out : 0.0;  // a non-finite sample must not stay in the state
    return out;
  }

  // out[i] = process(in[i], cutoff[i], sample_rate) for i in [0, n), the same bits.
  OPS_INLINE void process_block(const double* in, const double* cutoff, double* out, std::size_t n,
                                double sample_rate) {
    run(
        in, cutoff, out, n, sample_rate, true,
        [](std::size_t, double v) __attribute__((always_inline)) { return v; });
  }
  // The same times gain[i].
  OPS_INLINE void process_block(const double* in, const double* cutoff, const double* gain,
                                double* out, std::size_t n, double sample_rate) {
    run(
        in, cutoff, out, n, sample_rate,
        apart(out, gain, n), [gain](std::size_t i, double v) __attribute__((always_inline)) {
          return v * gain[i];
        });
  }

  // process_block of `right`, then of `left`, on one cutoff: side by side, so that their
  // recurrences overlap in time, unless an output is the other channel's input.
  OPS_INLINE static void process_pair(OnePoleLowpass& left, OnePoleLowpass& right,
                                      const double* in_l, const double* in_r, const double* cutoff,
                                      double* out_l, double* out_r, std::size_t n,
                                      double sample_rate) {
    if (out_r == in_l || out_l == in_r) {
      for (std::size_t i = 0; i < n; ++i) out_r[i] = right.process(in_r[i], cutoff[i], sample_rate);
      for (std::size_t i = 0; i < n; ++i) out_l[i] = left.process(in_l[i], cutoff[i], sample_rate);
      return;
    }
    if (steady_pair_run(
            left, right, in_l, in_r, cutoff, out_l, out_r, n, true,
            [](std::size_t, double v) __attribute__((always_inline)) { return v; }))
      return;
    OnePoleLowpass l = left, r = right;
    for (std::size_t i = 0; i < n; ++i) {
      out_r[i] = r.process(in_r[i], cutoff[i], sample_rate);
      out_l[i] = l.process(in_l[i], cutoff[i], sample_rate);
    }
    left = l;
    right = r;
  }
  // Two one-poles with their own inputs on one cutoff, their outputs times gain[i]: side by
  // side, so that their recurrences overlap in time; the first before the second where buffers
  // overlap.
  OPS_INLINE static void process_pair(OnePoleLowpass& first, OnePoleLowpass& second,
                                      const double* in_a, const double* in_b, const double* cutoff,
                                      const double* gain, double* out_a, double* out_b,
                                      std::size_t n, double sample_rate) {
    const bool gain_apart = apart(out_a, gain, n) && apart(out_b, gain, n);
    if (steady_pair_run(
            first, second, in_a, in_b, cutoff, out_a, out_b, n,
            gain_apart, [gain](std::size_t i, double v) __attribute__((always_inline)) {
              return v * gain[i];
            }))
      return;
    first.process_block(in_a, cutoff, gain, out_a, n, sample_rate);
    second.process_block(in_b, cutoff, gain, out_b, n, sample_rate);
  }

 private:
  // True when the coefficients stay through the block: taken up already, and the same cutoff on
  // every sample.
  OPS_INLINE bool steady(const double* cutoff, std::size_t n) const {
    return !recompute && all_equal(cutoff, long(n), last_cutoff);
  }

  OPS_INLINE static bool finite(double v) {
    return std::fabs(v) <= std::numeric_limits<double>::max();
  }

  // A steady one-pole's results are its bare recurrence as long as they are finite: no sample
  // then meets the guard that zeroes a non-finite state, which keeps the guard off the
  // recurrence's path. A block with a result that is not finite, a cutoff that moves or outputs
  // over the inputs runs process(). Each result v goes out as output(i, v); `others_apart` says
  // that the outputs share no address with what `output` reads.
  template <class Output>
  OPS_INLINE void run(const double* in, const double* cutoff, double* out, std::size_t n,
                      double sample_rate, bool others_apart, Output output) {
    if (steady(cutoff, n) && apart(out, in, n) && apart(out, cutoff, n) && others_apart) {
      const double ga = a, gb = b;
      double v = y;
      bool all_finite = true;
      for (std::size_t i = 0; i < n; ++i) {
        v = step(in[i], ga, gb, v);
        out[i] = output(i, v);
        all_finite &= finite(v);
      }
      if (all_finite) {
        y = v;
        return;
      }
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = output(i, process(in[i], cutoff[i], sample_rate));
  }

  // run()'s bare recurrences for two one-poles side by side, their chains of dependent steps
  // overlapping: true when the block is done so, false (the states untouched) when it must run
  // process().
  template <class Output>
  OPS_INLINE static bool steady_pair_run(OnePoleLowpass& first, OnePoleLowpass& second,
                                         const double* in_a, const double* in_b,
                                         const double* cutoff, double* out_a, double* out_b,
                                         std::size_t n, bool others_apart, Output output) {
    bool outs_apart = others_apart && apart(out_a, out_b, n);
    for (const double* other : {in_a, in_b, cutoff})
      outs_apart = outs_apart && apart(out_a, other, n) && apart(out_b, other, n);
    if (!outs_apart || !first.steady(cutoff, n) || !second.steady(cutoff, n)) return false;
    const double a_a = first.a, b_a = first.b, a_b = second.a, b_b = second.b;
    double y_a = first.y, y_b = second.y;
    bool all_finite = true;
    for (std::size_t i = 0; i < n; ++i) {
      y_a = step(in_a[i], a_a, b_a, y_a);
      y_b = step(in_b[i], a_b, b_b, y_b);
      out_a[i] = output(i, y_a);
      out_b[i] = output(i, y_b);
      all_finite &= finite(y_a) & finite(y_b);
    }
    if (!all_finite) return false;
    first.y = y_a;
    second.y = y_b;
    return true;
  }
};

}  // namespace ops
