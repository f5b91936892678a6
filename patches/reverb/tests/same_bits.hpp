// How the fast paths' tests compare a sample with the one its per-sample steps give.
#pragma once

#include <cmath>
#include <cstring>

// Bit for bit, except that any two NaNs count as the same: which NaN an operation on NaNs gives
// (its sign and payload) follows operand order, which the compiler may swap, and the platform.
inline bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
