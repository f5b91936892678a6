// A select by bit masks: `condition ? a : b` without a branch. The compiler keeps a branch for a
// select on a floating-point comparison (the comparison may trap), and a branch keeps a loop
// from being a vector loop; a mask does not, and gives the same bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace ops {

[[gnu::always_inline]] inline double pick(bool condition, double a, double b) {
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  const uint64_t mask = uint64_t(0) - uint64_t(condition);  // all ones when the condition holds
  const uint64_t chosen = (x & mask) | (y & ~mask);
  double out;
  std::memcpy(&out, &chosen, sizeof out);
  return out;
}

}  // namespace ops
