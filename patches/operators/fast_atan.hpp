// Arctangent in plain double arithmetic (no library call, no fused multiply-add when built
// without contraction), so every target gives the same bits, branch-free so that a loop over a
// block vectorises. Largest relative error against the C library's atan over all doubles:
// below 1e-11 (the series' truncation, 2.7e-12 at most, plus a few roundings).
#pragma once

#include <cmath>

namespace ops {

namespace fast_atan_detail {

inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double SIXTH_PI = 0.52359877559829882;
inline constexpr double SQRT3 = 1.7320508075688772;
inline constexpr double TAN_TWELFTH_PI = 0.26794919243112270;  // 2 - sqrt(3)

// atan(u) for |u| <= tan(pi/12): its series to u^17; the first term left out, u^19 / 19, is
// below 2.7e-12 u there.
inline double series(double u) {
  const double z = u * u;
  const double p =
      -1.0 / 3 +
      z * (1.0 / 5 + z * (-1.0 / 7 +
                          z * (1.0 / 9 + z * (-1.0 / 11 +
                                              z * (1.0 / 13 + z * (-1.0 / 15 + z * (1.0 / 17)))))));
  return u + u * (z * p);
}

}  // namespace fast_atan_detail

namespace fast_atan_detail {

// atan(t) for t in [0, 1], folded onto [0, tan(pi/12)] (atan t = pi/6 + atan((t sqrt3 - 1) /
// (t + sqrt3))). Both ways are computed and then chosen: no branch.
inline double unit(double t) {
  const double folded = (t * SQRT3 - 1) / (t + SQRT3);
  const bool above_twelfth = t > TAN_TWELFTH_PI;
  const double u = above_twelfth ? folded : t;
  const double s = series(u);
  return above_twelfth ? SIXTH_PI + s : s;
}

}  // namespace fast_atan_detail

// atan(x) in (-pi/2, pi/2): NaN for NaN, +-pi/2 for +-infinity, -0 for -0. The argument is
// folded onto [0, 1] (atan a = pi/2 - atan(1/a)), then onto [0, tan(pi/12)].
inline double fast_atan(double x) {
  using namespace fast_atan_detail;
  // Both folds are computed and then chosen: no branch (1/0 gives inf, which is not chosen).
  const double a = std::fabs(x);
  const double inverse = 1 / a;
  const double t = a > 1 ? inverse : a;
  const double v = unit(t);
  const double w = a > 1 ? HALF_PI - v : v;
  return std::copysign(w, x);  // a NaN x keeps its NaN (t, u and w are NaN)
}

// fast_atan(x) for |x| <= 1, the same bits without the division of the first fold.
inline double fast_atan_within_one(double x) {
  return std::copysign(fast_atan_detail::unit(std::fabs(x)), x);
}

}  // namespace ops
