#include "operators/phase_ramp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// run() gives what next(-1, f) gives sample by sample, bit for bit, at rest or not: phases at
// and outside the ends, -0 and NaN, steps of +-0, a step that is not zero part-way, a NaN
// frequency, and a ramp not yet prepared (every step a zero whatever the frequency).
TEST(PhaseRamp, RunMatchesItsSamples) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double phases[] = {0.0, -0.0, 0.3, 1.0, 1.25, -0.25, nan};
  const std::vector<std::vector<double>> blocks = {
      {0, 0, 0, 0}, {-0.0, 0, -0.0, 0}, {0, 0, 480, 0, 0}, {nan, 0, 0}, {}, {inf, 0}, {0}};
  auto bits = [](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  for (double rate : {48000.0, 0.0}) {
    for (double phase : phases) {
      for (std::size_t k = 0; k < blocks.size(); ++k) {
        SCOPED_TRACE(testing::Message() << rate << " " << phase << " " << k);
        ops::PhaseRamp run, step;
        if (rate > 0) run.prepare(rate), step.prepare(rate);
        run.phase = step.phase = phase;
        const std::vector<double>& f = blocks[k];
        std::vector<double> out(f.size());
        run.run(f.data(), out.data(), long(f.size()));
        for (std::size_t i = 0; i < f.size(); ++i)
          EXPECT_EQ(bits(out[i]), bits(step.next(-1, f[i]))) << i;
        EXPECT_EQ(bits(run.phase), bits(step.phase));
      }
    }
  }
}
