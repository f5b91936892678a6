/*
 * Checks ops::CosineTable reading a bound table of one cosine period by phase. It covers accuracy
 * against std::cos, exact values at table points, and the wrap of negative, huge and NaN phases.
 * It also covers the fallback to std::cos for a short or null table, and that read_wide() gives
 * read()'s exact bits.
 */
#include "operators/cosine_table.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<double> cosine_table(size_t n) {
  std::vector<double> t(n);
  // n points over one period, with no repeated end point.
  for (size_t i = 0; i < n; ++i) t[i] = std::cos(2 * M_PI * double(i) / double(n));
  return t;
}

TEST(CosineTable, FollowsTheCosineWithinTableResolution) {
  const auto table = cosine_table(16384);
  ops::CosineTable osc;
  osc.bind(table.data(), 16384);
  // A step of 0.0001234 mostly falls between the table's points, so the reads between them are
  // tested too.
  for (double p = 0; p <= 1; p += 0.0001234) {
    ASSERT_NEAR(osc.read(p), std::cos(2 * M_PI * p), 1e-7) << p;
  }
  // Phases 0 and 0.5 land on table points 0 and 8192.
  EXPECT_EQ(osc.read(0), 1);
  EXPECT_EQ(osc.read(1), 1);  // 2^32 wraps to index 0
  EXPECT_EQ(osc.read(0.5), -1);
}

TEST(CosineTable, ShortOrMissingTableFallsBackToTheCosine) {
  const auto table = cosine_table(100);
  ops::CosineTable osc;
  // The same length of 100 is passed with real storage and with null; both are expected to give
  // std::cos.
  for (const double* storage : {table.data(), static_cast<const double*>(nullptr)}) {
    osc.bind(storage, 100);
    // Phase 0.125 is an eighth of a turn, cos(pi / 4).
    EXPECT_DOUBLE_EQ(osc.read(0.25 / 2), std::cos(M_PI / 4));
  }
}

}  // namespace

namespace {

TEST(CosineTable, WrapsNegativeAndHugePhases) {
  const auto table = cosine_table(16384);
  ops::CosineTable osc;
  osc.bind(table.data(), 16384);
  // A quarter turn back is three quarters forward.
  EXPECT_EQ(osc.read(-0.25), osc.read(0.75));
  EXPECT_TRUE(std::isfinite(osc.read(1e300)));
  EXPECT_TRUE(std::isfinite(osc.read(NAN)));
}

}  // namespace

namespace {

// The lane-wide read gives read()'s bits for phases of every kind: either side of zero, at and
// between the table's points and its 32-bit steps, near the saturation bounds, NaN, infinities.
TEST(CosineTable, WideReadIsTheReadBitForBit) {
  const auto table = cosine_table(16384);
  ops::CosineTable osc;
  osc.bind(table.data(), 16384);
  // Zeros of both signs, steps of 2^-32 and half of that, values near 2^31 and beyond, infinities
  // and NaN.
  std::vector<double> phases = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                -0.5,
                                0x1p-32,
                                -0x1p-32,
                                0x1p-33,
                                -0x1p-33,
                                0x1p-14,
                                1 - 0x1p-53,
                                -1 + 0x1p-53,
                                1e-300,
                                -1e-300,
                                0x1p31,
                                -0x1p31,
                                0x1p31 - 0x1p-21,
                                -0x1p31 + 0x1p-21,
                                1e300,
                                -1e300,
                                INFINITY,
                                -INFINITY,
                                NAN,
                                12345.678,
                                -12345.678};
  // A step of 1.37 * 2^-10 sweeps from -3 to 3 off the table grid.
  for (double p = -3; p <= 3; p += 0.0009765625 * 1.37) phases.push_back(p);
  for (double p : phases) {
    SCOPED_TRACE(p);
    // Bit patterns are compared, so the sign of a zero and a NaN must match too.
    EXPECT_EQ(std::bit_cast<uint64_t>(osc.read_wide(p)), std::bit_cast<uint64_t>(osc.read(p)));
  }
}

}  // namespace
