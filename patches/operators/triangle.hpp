// Triangle of a phase: 0 at phase 0, 1 at phase 0.5, back to 0 at phase 1; any phase is
// first wrapped into [0, 1).
#pragma once

#include <cmath>
#include <cstdint>

namespace ops {

inline double triangle(double phase) {
  double p = phase;
  if (p < 0 || p >= 1) {
    // floor: a plain conversion for a positive phase (exact, no library call), else the
    // library's.
    p = p > 0 && p < 9.0e18 ? p - static_cast<double>(static_cast<int64_t>(p)) : p - std::floor(p);
    if (p == 1) p = p - 1;
  }
  return p < 0.5 ? 2 * p : 1 - (p - 0.5) * 2;
}

// triangle() with every value computed and then chosen, so that a loop of it has no branch
// and vectorises; the same bits: for a positive phase below 9e18 the conversion there is the
// floor here (both exact).
inline double triangle_wide(double phase) {
  const double wrapped = phase - std::floor(phase);
  const double p = phase < 0 || phase >= 1 ? (wrapped == 1 ? wrapped - 1 : wrapped) : phase;
  return p < 0.5 ? 2 * p : 1 - (p - 0.5) * 2;
}

}  // namespace ops
