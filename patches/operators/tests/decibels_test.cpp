/*
 * Checks db_to_amplitude against values of 10^(dB/20) from -60 to 20 dB, each within a relative
 * 1e-14.
 */
#include "operators/decibels.hpp"

#include <gtest/gtest.h>

TEST(DbToAmplitude, TwentyDecibelsAreAFactorOfTen) {
  struct Case {
    double db, amplitude;
  };
  constexpr Case CASES[] = {
      {0, 1},      {-20, 0.1}, {20, 10}, {-24, 0.0630957344480193}, {-12, 0.251188643150958},
      {-60, 0.001}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.db);
    EXPECT_NEAR(ops::db_to_amplitude(c.db), c.amplitude, c.amplitude * 1e-14);
  }
}
