// Whether two runs of samples share memory: the fast block paths' check before they take their
// inputs, outputs and rings to be apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ops {

// True when the na values at `a` and the nb values at `b` share no address.
inline bool apart(const double* a, std::size_t na, const double* b, std::size_t nb) {
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  return x + na * sizeof(double) <= y || y + nb * sizeof(double) <= x;
}

// True when the n values at `a` and those at `b` share no address.
inline bool apart(const double* a, const double* b, std::size_t n) {
  return apart(a, n, b, n);
}

// True when two channels' outputs of n values share no address with each other or with either
// input: written a piece at a time, channel by channel in turn, they cannot change what a later
// piece reads.
inline bool pair_outputs_apart(const double* inFirst, const double* inSecond,
                               const double* outFirst, const double* outSecond, std::size_t n) {
  return apart(outFirst, outSecond, n) && apart(outFirst, inFirst, n) &&
         apart(outFirst, inSecond, n) && apart(outSecond, inFirst, n) &&
         apart(outSecond, inSecond, n);
}

}  // namespace ops
