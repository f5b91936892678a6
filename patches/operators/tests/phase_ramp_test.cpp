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

namespace {

// Bit for bit, except that any two NaNs count as the same.
bool same_bits_or_nan(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The phases half a cycle on, a block at a time, are wrap_phase's of each: at the ends and the
// middle, next to them, where t + 1 rounds up to 1, and in blocks with a phase outside 0..1.
TEST(PhaseRamp, HalfCycleOnWrapsEachPhase) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double below = std::nextafter(0.5, 0.0), tiny = 1e-300;
  const std::vector<std::vector<double>> cases = {
      {0, 0.25, 0.5, 0.75, 1, -0.0, below, 0.5 + tiny, 0.5 - tiny, std::nextafter(1.0, 0.0)},
      {tiny, 1 - tiny, 0.999, 0.001, 0.3, 0.6, 0.7, 0.1, 0.2, 0.4, 0.9, 0.8, 0.55},
      {0.2, 0.3, 1.5, 0.4},
      {0.2, -0.5, -0.75, 1.49, 0.4},
      {0.2, NaN, 0.4},
      {0.2, 0.6, std::numeric_limits<double>::infinity(), 7.25, -3.5},
  };
  int c = 0;
  for (const std::vector<double>& phase : cases) {
    SCOPED_TRACE(c++);
    std::vector<double> out(phase.size());
    ops::half_cycle_on(phase.data(), out.data(), long(phase.size()));
    for (std::size_t i = 0; i < phase.size(); ++i)
      ASSERT_TRUE(same_bits_or_nan(out[i], ops::wrap_phase(phase[i] - 0.5))) << i;
  }
}

// A ramp's phases through run_block() are those of run(), and so is its phase after
// (given the block of frequencies or, while it holds one, the frequency alone): at the octave's
// 4 Hz from 0 (through the binades near 0), across a wrap, at -5 Hz, from -0, outside 0..1, at a
// step too small to move the phase, at a step of a quarter cycle, at a frequency that changes
// within the block, NaN and infinite, and at 0 Hz.
TEST(PhaseRamp, RunBlockGivesTheRampsPhases) {
  struct Case {
    double phase, hz;
  };
  constexpr double RATE = 48000;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double INF = std::numeric_limits<double>::infinity();
  const Case cases[] = {{0, 4},    {0.9999, 4},   {0.5, -5},    {-0.0, 4},  {0.7, 4},   {1.7, 4},
                        {-0.3, 4}, {0.3, 1e-300}, {0.1, 12000}, {0.2, NaN}, {0.2, INF}, {0.4, 0}};
  for (const Case& c : cases) {
    for (bool changing : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << c.phase << " at " << c.hz << " Hz" << (changing ? ", changing" : ""));
      // got takes the block of frequencies, gotOne (without a change) the frequency alone.
      ops::PhaseRamp want, got, gotOne;
      for (ops::PhaseRamp* ramp : {&want, &got, &gotOne}) {
        ramp->prepare(RATE);
        ramp->phase = c.phase;
      }
      for (std::size_t n : {1u, 2u, 7u, 128u, 300u, 128u, 64u}) {
        SCOPED_TRACE(n);
        std::vector<double> hz(n, c.hz), wantOut(n), gotOut(n), one_out(n);
        if (changing && n > 3) hz[n / 2] = c.hz * 0.5;
        const bool wantRests = want.run(hz.data(), wantOut.data(), long(n));
        ASSERT_EQ(got.run_block(hz.data(), gotOut.data(), long(n)), wantRests);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_TRUE(same_bits_or_nan(gotOut[i], wantOut[i])) << i;
        ASSERT_TRUE(same_bits_or_nan(got.phase, want.phase));
        if (changing) continue;
        ASSERT_EQ(gotOne.run_block(c.hz, one_out.data(), long(n)), wantRests);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_TRUE(same_bits_or_nan(one_out[i], wantOut[i])) << i;
        ASSERT_TRUE(same_bits_or_nan(gotOne.phase, want.phase));
      }
    }
  }
}
