// Dry/wet blend: a signal moved towards another by an amount, 0 the first, 1 the second.
#pragma once

namespace ops {

// dry + amount (wet - dry). V is double (one channel) or Lanes (two channels side by side, each
// lane computing exactly what one channel does).
template <class V>
V blend(V dry, V wet, double amount) {
  return dry + amount * (wet - dry);
}

// n samples of blend(dry[i], wet[i], amount[i]) into out (out may be dry or wet).
inline void blend_block(const double* dry, const double* wet, const double* amount, double* out,
                        long n) {
  for (long i = 0; i < n; ++i) out[i] = blend(dry[i], wet[i], amount[i]);
}

}  // namespace ops
