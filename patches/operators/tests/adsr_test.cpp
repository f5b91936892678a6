/*
 * Drives ops::Adsr at 48 kHz, with one begin_block() per run() call and one next() per sample, and
 * checks five behaviours: the attack ramp, the decay to sustain, the release to silence, a new
 * gate during the release, and the sustain smoother. The envelope object keeps its state between
 * run() calls, so consecutive runs continue one another.
 */
#include "operators/adsr.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double SR = 48000;

// Runs the envelope over n samples with a constant gate and attack time.
std::vector<double> run(ops::Adsr& env, double gate, double attack_ms, int n) {
  std::vector<double> out;
  // Each run() is one block: the value from begin_block() is taken once and passed to every next()
  // call in it.
  const auto block = env.begin_block(SR);
  for (int i = 0; i < n; ++i) out.push_back(env.next(block, gate, attack_ms, SR));
  return out;
}

ops::Adsr defaults() {
  ops::Adsr env;
  env.decay_ms = 200;
  env.sustain = 0.5;
  env.release_ms = 300;
  return env;
}

}  // namespace

TEST(Adsr, ZeroAttackReachesFullLevelInFourSamples) {
  ops::Adsr env = defaults();
  const auto out = run(env, 1, 0, 5);
  EXPECT_NEAR(out[0], 0.6577473, 1e-7);
  EXPECT_NEAR(out[1], 0.9044026, 1e-7);
  EXPECT_NEAR(out[2], 0.9968983, 1e-7);
  EXPECT_EQ(out[3], 1.0);
  EXPECT_EQ(env.attack_done, 1);
  const double peak = env.a;
  run(env, 1, 0, 1);
  EXPECT_LT(env.a, peak);  // the decay starts at the fifth sample
}

TEST(Adsr, DefaultsAttackDecayAndRelease) {
  ops::Adsr env = defaults();
  // Set equal to sustain, so the smoother has no gap left to close during this test.
  env.smoothed_sustain = 0.5;
  const auto held = run(env, 1, 30, int(SR * 0.4));
  // Index 1440 is the end of the 30 ms attack; 11040 (230 ms) is that plus the 200 ms decay.
  EXPECT_NEAR(held[int(SR * 0.030)], 1.0, 0.01);
  EXPECT_NEAR(held[int(SR * 0.230)], 0.5, 0.03);
  EXPECT_NEAR(held.back(), 0.5, 0.001);
  const auto released = run(env, 0, 30, int(SR * 1.5));
  EXPECT_GT(released[int(SR * 0.25)], 0);
  // Index 14880 is 310 ms after the gate fell, 10 ms past the 300 ms release time.
  EXPECT_EQ(released[int(SR * 0.31)], 0);
  // The followers are not clamped: after silence they rest near the lower target.
  EXPECT_NEAR(env.a, ops::Adsr::BOTTOM, 1e-3);
  EXPECT_NEAR(env.d, ops::Adsr::BOTTOM, 1e-3);
}

TEST(Adsr, NewGateDuringReleaseAttacksFromWhereItIs) {
  ops::Adsr env = defaults();
  run(env, 1, 30, int(SR * 0.3));
  const auto released = run(env, 0, 30, int(SR * 0.1));
  const auto again = run(env, 1, 30, 2);
  // The new attack starts from the released level and rises by less than 0.01 in its first sample.
  EXPECT_GT(again[0], released.back());
  EXPECT_LT(again[0] - released.back(), 0.01);
}

TEST(Adsr, GateOffFromTheStartStaysSilent) {
  ops::Adsr env = defaults();
  for (double v : run(env, 0, 30, 1000)) EXPECT_EQ(v, 0);
}

TEST(Adsr, SustainSmootherFollowsWithoutNotes) {
  ops::Adsr env = defaults();
  env.sustain = 1;
  run(env, 0, 30, 1);
  // About 0.500521: one step from the default 0.5 toward the new sustain of 1, closing 1/960 of
  // the gap even though the gate is off.
  EXPECT_DOUBLE_EQ(env.smoothed_sustain, 1 + (0.5 - 1) * (1 - 1 / 960.0));
}
