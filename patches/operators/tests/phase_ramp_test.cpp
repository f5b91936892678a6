#include "operators/phase_ramp.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
  const std::vector<std::vector<double>> blocks = {{0, 0, 0, 0},
                                                   {-0.0, 0, -0.0, 0},
                                                   {0, 0, 480, 0, 0},
                                                   {nan, 0, 0},
                                                   {},
                                                   {inf, 0},
                                                   {0},
                                                   std::vector<double>(21, 0.0),
                                                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-320, 0}};
  auto bits = [](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  // A rate of 0 prepared gives an infinite factor (every step of 0 Hz a NaN); one not prepared
  // keeps a factor of 0.
  for (double rate : {48000.0, 0.0, -1.0}) {
    for (double phase : phases) {
      for (std::size_t k = 0; k < blocks.size(); ++k) {
        SCOPED_TRACE(testing::Message() << rate << " " << phase << " " << k);
        ops::PhaseRamp run, step;
        if (rate >= 0) run.prepare(rate), step.prepare(rate);
        run.phase = step.phase = phase;
        const std::vector<double>& f = blocks[k];
        std::vector<double> out(f.size());
        const bool rested = run.run(f.data(), out.data(), long(f.size()));
        for (std::size_t i = 0; i < f.size(); ++i)
          EXPECT_EQ(bits(out[i]), bits(step.next(-1, f[i]))) << i;
        EXPECT_EQ(bits(run.phase), bits(step.phase));
        if (rested) {  // one phase all block
          for (double p : out) EXPECT_EQ(bits(p), bits(run.phase));
        }
      }
    }
  }
}

// wrap_phase() gives t - floor(t) (minus 1 more when that rounds to 1), bit for bit.
TEST(PhaseRamp, WrapPhaseMatchesTheFloor) {
  auto floored = [](double t) {
    if (t >= 0 && t < 1) return t;
    double w = t - std::floor(t);
    if (w >= 1) w -= 1;
    return w;
  };
  auto bits = [](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  const double cases[] = {0.0,
                          -0.0,
                          0.25,
                          std::nextafter(1.0, 0.0),
                          1.0,
                          1.5,
                          -0.25,
                          -0.5,
                          -1e-20,
                          -1.0,
                          std::nextafter(-1.0, -2),
                          -5.5,
                          1e300,
                          -1e300,
                          -1e-320,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (double t : cases) {
    SCOPED_TRACE(t);
    EXPECT_EQ(bits(ops::wrap_phase(t)), bits(floored(t)));
  }
}
