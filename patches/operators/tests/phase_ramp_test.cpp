#include "operators/phase_ramp.hpp"

#include <gtest/gtest.h>

TEST(PhaseRamp, AdvancesByFrequencyOverSampleRate) {
  ops::PhaseRamp ramp;
  ramp.prepare(48000);
  EXPECT_EQ(ramp.next(-1, 480), 0);
  EXPECT_EQ(ramp.next(-1, 480), 0.01);
  EXPECT_DOUBLE_EQ(ramp.next(-1, 480), 0.02);
}

TEST(PhaseRamp, ResetSetsThePhaseOnItsSample) {
  ops::PhaseRamp ramp;
  ramp.prepare(100);
  ramp.phase = 0.7;
  EXPECT_EQ(ramp.next(0, 10), 0);
  EXPECT_EQ(ramp.next(-1, 10), 0.1);
  EXPECT_EQ(ramp.next(0.25, 10), 0.25);
}

TEST(PhaseRamp, WrapsOnceEachWayAndLetsOnePass) {
  struct Case {
    double phase, out;
  };
  constexpr Case CASES[] = {{1.0, 1.0}, {1.25, 0.25}, {-0.25, 0.75}, {0.5, 0.5}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.phase);
    ops::PhaseRamp ramp;
    ramp.phase = c.phase;
    EXPECT_EQ(ramp.next(-1, 0), c.out);
  }
}

TEST(PhaseRamp, StandsStillUntilPrepared) {
  ops::PhaseRamp ramp;
  ramp.phase = 0.3;
  EXPECT_EQ(ramp.next(-1, 1000), 0.3);
  EXPECT_EQ(ramp.next(-1, 1000), 0.3);
}
