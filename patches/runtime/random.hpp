// The library-wide xoshiro256+ generator and the seeding function patches also use for their
// own generators.
#pragma once

#include <cstdint>

namespace VORN {

// State words s0..s3, seeded from clock() when the library is loaded.
extern std::uint64_t s_globalRandom[4];

// Advances s_globalRandom one step; returns |((s0 + s3) >> 11) * 2^-52 - 1|, in [0, 1].
double globalrandom();

// Seeds a xoshiro state: x = seed * 1e6 as an unsigned integer (toward zero, negative and NaN
// give 0), then four chained SplitMix64 mixes of (previous + golden ratio).
void xoshiro_reset(double seed, std::uint64_t state[4]);

// The same from an integer x (the load-time seeding uses clock() * 1000000 computed in
// integers).
void xoshiro_reset_from(std::uint64_t x, std::uint64_t state[4]);

// One xoshiro256+ step on state; returns s0 + s3 taken before the step. Inline: noise
// generators call it once per sample.
inline std::uint64_t xoshiro_next(std::uint64_t s[4]) {
  const std::uint64_t result = s[0] + s[3];
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = (s[3] << 45) | (s[3] >> 19);
  return result;
}

// One white-noise value of a xoshiro state: ((s0 + s3) >> 11) x 2^-52 - 1, in [-1, 1).
inline double xoshiro_uniform(std::uint64_t state[4]) {
  return double(xoshiro_next(state) >> 11) * 0x1.0p-52 - 1;
}

}  // namespace VORN
