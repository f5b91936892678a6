// Scale: maps an input range onto an output range along a power curve, without clamping.
#pragma once

#include <cmath>
#include <cstring>

#include "lanes.hpp"

namespace ops {

struct ScaleMap {
  double in_low = 0;
  double in_high = 1;
  double out_low = 0;
  double out_high = 1;
  double exponent = 1;

  // out_low + n * (out_high - out_low) as one fused multiply-add, n the position of x in the
  // input range raised to the exponent with its sign kept.
  double map(double x) const {
    double n = in_high == in_low ? 0.0 : (x - in_low) * (1 / (in_high - in_low));
    if (exponent != 1) {
      const bool positive = n > 0;
      n = positive ? std::pow(n, exponent) : -std::pow(-n, exponent);
      // Magnitudes of 2^1023 and above (and inf, NaN) would poison the output range.
      if (!(std::fabs(n) < 8.98846567431158e307)) n = positive ? 0.0 : -0.0;
    }
    return std::fma(n, out_high - out_low, out_low);
  }

  // map() for the exponent 1.5 (whatever `exponent` says), the power taken as n sqrt(n): two
  // correctly rounded operations, within 2 ulp of pow and without its library call.
  // Every value is computed and then chosen, so that a loop of it has no branch.
  double map_three_halves(double x) const {
    const double position = (x - in_low) * (1 / (in_high - in_low));
    const double n = in_high == in_low ? 0.0 : position;
    const bool positive = n > 0;
    const double m = std::fabs(n);  // one square root for either sign (not both, then chosen)
    const double power = m * std::sqrt(m);
    const double signed_power = positive ? power : -power;
    const double zero = positive ? 0.0 : -0.0;
    const double p = std::fabs(signed_power) < 8.98846567431158e307 ? signed_power : zero;
    return std::fma(p, out_high - out_low, out_low);
  }

  // n values of x mapped into y; a run of equal inputs is mapped once, and a first input
  // that the last block began with too is not mapped again.
  void map_block(const double* x, double* y, long n) {
    if (n <= 0) return;
    double last_x = x[0], last_y = map_first(last_x);
    if (all_equal(x, n, last_x)) {  // mostly a block is one run: checked, then filled
      fill(y, n, last_y);
      return;
    }
    for (long i = 0; i < n; ++i) {
      if (!(x[i] == last_x)) {
        last_x = x[i];
        last_y = map(last_x);
      }
      y[i] = last_y;
    }
  }

  // map(x) of the last block's first input, with the map it was made with, bit for bit.
  struct Remembered {
    double x, in_low, in_high, out_low, out_high, exponent;
  };
  Remembered remembered_input{};
  double remembered_output = 0;
  bool remembers = false;

 private:
  double map_first(double x) {
    const Remembered input = {x, in_low, in_high, out_low, out_high, exponent};
    if (!remembers || std::memcmp(&input, &remembered_input, sizeof input) != 0) {
      remembered_input = input;
      remembered_output = map(x);
      remembers = true;
    }
    return remembered_output;
  }
};

}  // namespace ops
