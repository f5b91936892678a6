// Sine and cosine together in plain double arithmetic (no library call, no fused multiply-add
// when built without contraction), so every target gives the same bits. Largest relative error
// against the C library's sin and cos: below 1e-12 (the series' truncation, under 3e-14, plus
// roundings and the rest of the reduction by pi/2). Beyond |x| = 2^19 the library computes
// them; below, fast_sincos_near has no branch, so a loop over a block of it vectorises.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace ops {

struct SinCos {
  double sin;
  double cos;
};

namespace fast_sincos_detail {

inline constexpr double TWO_OVER_PI = 0.63661977236758138;
// pi/2 in three parts: the first two of 33 significant bits, so n * part is exact for
// |n| < 2^20.
inline constexpr double HALF_PI_1 = 0x1.921fb544p+0;
inline constexpr double HALF_PI_2 = 0x1.0b4611a6p-34;
inline constexpr double HALF_PI_3 = 0x1.3198a2e037073p-69;
// Adding and removing 1.5 * 2^52 rounds a double below 2^51 to the nearest whole number.
inline constexpr double ROUNDING = 6755399441055744.0;
inline constexpr double LIMIT = 524288.0;  // 2^19

// sin r for |r| <= pi/4: its series to r^13 (the next term is below 3e-14 r there).
inline double sine(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 6 +
      z * (1.0 / 120 + z * (-1.0 / 5040 +
                            z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0)))));
  return std::copysign(r + r * (z * p), r);  // the sign of r, -0 included
}

// cos r for |r| <= pi/4: its series to r^14 (the next term is below 6e-15 there).
inline double cosine(double r) {
  const double z = r * r;
  const double p =
      1.0 / 24 + z * (-1.0 / 720 +
                      z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600.0 +
                                                                    z * (-1.0 / 87178291200.0)))));
  return (1 - 0.5 * z) + (z * z) * p;
}

}  // namespace fast_sincos_detail

// sin x and cos x for |x| < 2^19 (a NaN gives NaN for both, sin -0 is -0). The quadrant
// is read from the bits of the rounded x 2/pi and applied by swapping and sign bits, all
// without a branch.
inline SinCos fast_sincos_near(double x) {
  using namespace fast_sincos_detail;
  // x = n pi/2 + r, |r| <= pi/4 (a little more from the rounding of x 2/pi). The low bits of
  // `shifted` hold n (mod 4) for either sign.
  const double shifted = x * TWO_OVER_PI + ROUNDING;
  const double n = shifted - ROUNDING;
  const double r = ((x - n * HALF_PI_1) - n * HALF_PI_2) - n * HALF_PI_3;
  const auto quadrant = std::bit_cast<uint64_t>(shifted);
  const auto s = std::bit_cast<uint64_t>(sine(r));
  const auto c = std::bit_cast<uint64_t>(cosine(r));
  const uint64_t swap = uint64_t{0} - (quadrant & 1);  // all ones in quadrants 1 and 3
  const uint64_t sin_bits = ((s & ~swap) | (c & swap)) ^ ((quadrant & 2) << 62);
  const uint64_t cos_bits = ((c & ~swap) | (s & swap)) ^ (((quadrant + 1) & 2) << 62);
  return {std::bit_cast<double>(sin_bits), std::bit_cast<double>(cos_bits)};
}

// sin x and cos x: NaN for both at NaN and at +-infinity, sin -0 is -0.
inline SinCos fast_sincos(double x) {
  using namespace fast_sincos_detail;
  if (std::fabs(x) < LIMIT) return fast_sincos_near(x);
  if (!std::isfinite(x)) return {x - x, x - x};
  return {std::sin(x), std::cos(x)};
}

}  // namespace ops
