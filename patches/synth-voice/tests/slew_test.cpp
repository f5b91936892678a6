// Slews and glide of the voice, driven alone.
#include "vorn_source/slew.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "section_harness.hpp"

namespace {

using synthtest::Driven;
using VORN::synth::Slew;
using Glide = VORN::synth::VORNSubpatcher_304;

// The default 50 ms at 44100 Hz is 0.05 × 44100 = 2205 samples. The ramp rises linearly, so sample
// 1102 reads 1102/2205 and sample 2205 is the first to read 1. A single ramp-end clock is
// scheduled.
TEST(Slew, FiftyMillisecondsAt44100AreExactly2205Samples) {
  Driven<Slew> d(44100, 64);
  d.section.slew_target_set(1, 0);
  const auto out = d.run(2300, 64);
  EXPECT_EQ(out[0], 0);  // the event's own sample keeps the old value
  EXPECT_NEAR(out[1102], 1102 / 2205.0, 1e-12);
  EXPECT_LT(out[2204], 1);
  EXPECT_EQ(out[2205], 1);
  EXPECT_EQ(out[2299], 1);
  ASSERT_EQ(d.engine.clocks_of(VORN::synth::RAMP_END_CLOCK).size(), 1u);
}

TEST(Slew, TargetAtAnOffsetStartsThere) {
  Driven<Slew> d(48000, 64);
  d.section.slew_time_set(0, 0);
  // d.ms(10) is the time of sample 10. Sample 10 keeps the old value; with zero slew time, sample
  // 11 already reads 0.5.
  d.section.slew_target_set(0.5, d.ms(10));
  const auto out = d.block(64);
  EXPECT_EQ(out[10], 0);
  EXPECT_EQ(out[11], 0.5);
}

TEST(Slew, NewTargetMidRampContinuesWithoutAJump) {
  Driven<Slew> d(48000, 64);
  d.section.slew_target_set(1, 0);
  auto first = d.run(1200, 48);  // half-way: 0.5 at sample 1200
  d.section.slew_target_set(0, d.engine.now);
  const auto next = d.run(2500, 48);
  EXPECT_NEAR(next[0], 1200 / 2400.0, 1e-12);
  EXPECT_NEAR(next[0] - first.back(), 1 / 2400.0, 1e-12);
  EXPECT_NEAR(next[1200], 0.25, 1e-12);  // the new ramp runs over the full 50 ms
  EXPECT_EQ(next[2400], 0);
}

// Ramping started with the 50 ms time. Setting time 0 after 640 samples leaves the ramp running,
// and it still ends at sample 2400 = 640 + 1760.
TEST(Slew, TimeChangeLeavesTheRunningRampAlone) {
  Driven<Slew> d(48000, 64);
  d.section.slew_target_set(1, 0);
  d.run(640, 64);
  d.section.slew_time_set(0, d.engine.now);
  const auto rest = d.run(2000, 64);
  EXPECT_NEAR(rest[0], 640 / 2400.0, 1e-12);
  EXPECT_EQ(rest[1760], 1);
  EXPECT_LT(rest[1759], 1);
}

// NaN and infinite values are dropped. The time stays at its default of 50, and the output stays
// 0.
TEST(Slew, NonFiniteTargetsAndTimesNeverReachTheRamp) {
  Driven<Slew> d(48000, 64);
  d.section.slew_time_set(NAN, 0);
  d.section.slew_time_set(INFINITY, 0);
  EXPECT_EQ(d.section.slew_time(), 50);
  d.section.slew_target_set(NAN, 0);
  d.section.slew_target_set(-INFINITY, 0);
  for (double v : d.run(256, 64)) EXPECT_EQ(v, 0);
}

// The first gated note jumps to its pitch at sample 1. A legato note glides linearly over 100 ms =
// 4800 samples: 60 to 72 reaches 66 at sample 2400.
TEST(Glide, FirstNoteJumpsLegatoGlidesLinearly) {
  Driven<Glide> d(48000, 64);
  d.section.glide_time_set(100, 0);
  d.section.glide_gate_set(1, 0);
  d.section.glide_pitch_set(60, 0);
  auto out = d.block(64);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 60);
  d.section.glide_gate_set(1, d.engine.now);
  d.section.glide_pitch_set(72, d.engine.now);
  d.section.glide_time_set(1000, d.engine.now);  // leaves the running glide alone
  out = d.run(4900, 64);
  EXPECT_EQ(out[0], 60);
  EXPECT_NEAR(out[2400], 66, 1e-9);  // half-way: about 370 Hz
  EXPECT_LT(out[4799], 72);
  EXPECT_EQ(out[4800], 72);
}

// When the gate closes on the last note, the pitch holds at 64 and does not fall back.
TEST(Glide, ReleasingTheLastNoteHolds) {
  Driven<Glide> d(48000, 64);
  d.section.glide_gate_set(1, 0);
  d.section.glide_pitch_set(64, 0);
  d.block(64);
  d.section.glide_gate_set(0, d.engine.now);
  for (double v : d.run(256, 64)) EXPECT_EQ(v, 64);
}

}  // namespace
