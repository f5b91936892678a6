/*
 * Checks that LevelRamp.process(target) moves toward a new target in 480 equal steps and lands on
 * it exactly. When the target changes mid-ramp, the ramp restarts from its current value.
 */
#include "operators/level_ramp.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LevelRamp, ReachesANewLevelExactlyAfter480Steps) {
  ops::LevelRamp ramp;
  for (int i = 1; i <= 480; ++i) {
    const double y = ramp.process(48);
    ASSERT_NEAR(y, i * 0.1, 1e-9) << i;
  }
  EXPECT_EQ(ramp.process(48), 48);
  EXPECT_EQ(ramp.process(48), 48);
}

TEST(LevelRamp, NewLevelDuringARampStartsFromWhereItIs) {
  ops::LevelRamp ramp;
  for (int i = 0; i < 240; ++i) ramp.process(48);  // at 24
  EXPECT_NEAR(ramp.process(0), 24 - 24.0 / 480, 1e-9);
  for (int i = 0; i < 479; ++i) ramp.process(0);
  EXPECT_EQ(ramp.process(0), 0);
}

}  // namespace
