// Seeding and stepping the xoshiro256+ generator.
#include "runtime/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The mixing step is written out here, so the expected state is worked out apart from the library.
std::uint64_t mix(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
constexpr std::uint64_t G = 0x9E3779B97F4A7C15ull;

TEST(XoshiroReset, ChainsFourMixesFromTheScaledSeed) {
  std::uint64_t s[4];
  // s[0] is mix(scaled seed + G), and each later word is mix(previous word + G); seed 0 therefore
  // gives mix(G).
  VORN::xoshiro_reset(0, s);
  EXPECT_EQ(s[0], mix(G));
  EXPECT_EQ(s[1], mix(s[0] + G));
  EXPECT_EQ(s[3], mix(s[2] + G));

  VORN::xoshiro_reset(1.5, s);
  // The seed is scaled by 1000000 before mixing, so 1.5 enters as 1500000.
  EXPECT_EQ(s[0], mix(1500000 + G));

  // Equal seeds must give equal states.
  std::uint64_t again[4];
  VORN::xoshiro_reset(1.5, again);
  EXPECT_EQ(std::vector<std::uint64_t>(s, s + 4), std::vector<std::uint64_t>(again, again + 4));

  VORN::xoshiro_reset(-3, s);  // negative seeds count as 0
  EXPECT_EQ(s[0], mix(G));
}

TEST(GlobalRandom, FollowsTheXoshiroStepAndStaysInRange) {
  // The global state and a local copy get the same seed, so the copy can be stepped by hand beside
  // it.
  VORN::xoshiro_reset(7, VORN::s_globalRandom);
  std::uint64_t s[4];
  VORN::xoshiro_reset(7, s);
  for (int i = 0; i < 1000; ++i) {
    // The output word s[0] + s[3] is taken before the state moves on.
    const std::uint64_t r = s[0] + s[3];
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = (s[3] << 45) | (s[3] >> 19);
    // r >> 11 keeps 53 bits; times 2^-52 that lies in [0, 2), and subtracting 1 then taking the
    // absolute value folds it into [0, 1]. For example, 2^52 gives 1.0 - 1 = 0.
    const double expected = std::fabs(double(r >> 11) * 0x1.0p-52 - 1.0);
    const double got = VORN::globalrandom();
    // ASSERT stops at the first step that differs, and the index i shows which one.
    ASSERT_EQ(got, expected) << i;
    ASSERT_GE(got, 0.0);
    ASSERT_LE(got, 1.0);
  }
}

}  // namespace
