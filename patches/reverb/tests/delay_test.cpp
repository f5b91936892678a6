// "Delay~": the delay-time boxes and the crossfade on a change.
#include "delay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(DelaySection, MillisecondsBecomeSamplesOnBothLines) {
  Rig<VORN::VORNSubpatcher_1128> rig(48000, 128);
  rig.section.numberobj_43_value_set(500);
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-112"), std::vector<double>{500});
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-151"), std::vector<double>{24000});
  rig.number("valin", "Delay~/number_obj-151", 0.0 / 0.0, 0);  // a NaN is ignored
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-151").size(), 1u);
}

TEST(DelaySection, KeepsTheOldDelayForOneSampleThenFades) {
  Rig<VORN::VORNSubpatcher_1128> rig(1000, 64);  // crossfade of 50 samples
  std::vector<double> ramp(64), out(64), dummy(64);
  double t = 0;
  auto block = [&] {
    for (double& x : ramp) x = ++t;
    rig.run({ramp.data(), ramp.data()}, {out.data(), dummy.data()}, 64);
  };
  rig.section.samples_value_set(10);
  block();
  block();
  EXPECT_EQ(out[63], 128 - 10);
  rig.section.samples_value_set(20);
  block();
  EXPECT_EQ(out[0], 129 - 10);  // the sample of the change still reads the old delay
  EXPECT_NEAR(out[1], 130 - 10 - 10.0 / 50, 1e-9);
  block();
  EXPECT_EQ(out[63], 256 - 20);
}

// A prepare at a lower rate while a crossfade runs (2400 samples at 48 kHz, 128 of them done)
// ends it: the crossfade's length at the new rate, 400 samples, would make its blend factor
// pass 1. With a constant input every output stays within the blend of two reads of it.
TEST(DelaySection, APrepareEndsTheCrossfade) {
  Rig<VORN::VORNSubpatcher_1128> rig(48000, 64);
  std::vector<double> level(64, 1.0), outL(64), outR(64);
  auto block = [&] { rig.run({level.data(), level.data()}, {outL.data(), outR.data()}, 64); };
  rig.section.samples_value_set(100);
  for (int b = 0; b < 10; ++b) block();
  rig.section.samples_value_set(2000);
  for (int b = 0; b < 2; ++b) block();
  rig.section.prepareToProcess(8000, 64, false);
  rig.section.samples_value_set(50);  // a delay for the new rate
  double lowest = 1, highest = 0;
  for (int b = 0; b < 125; ++b) {
    block();
    for (int i = 0; i < 64; ++i) {
      lowest = std::min({lowest, outL[i], outR[i]});
      highest = std::max({highest, outL[i], outR[i]});
    }
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 1);
  EXPECT_EQ(outL[63], 1);  // the new delay holds
}

// A channel without an output (heard by nobody) only takes its input in: its line and ring
// stay as a heard block leaves them, so every later heard sample is the same, bit for bit. Both
// channels unheard, the right one alone, across a change of delay whose crossfade runs through
// unheard blocks, with non-finite input.
TEST(DelaySection, UnheardChannelsKeepTheirLinesAsHeardOnes) {
  Rig<VORN::VORNSubpatcher_1128> heard(1000, 64), unheard(1000, 64);  // crossfades of 50
  heard.section.samples_value_set(10);
  unheard.section.samples_value_set(10);
  std::vector<double> in(64), outL(64), outR(64), gotL(64), gotR(64);
  for (int b = 0; b < 30; ++b) {
    SCOPED_TRACE(b);
    if (b == 9 || b == 19) {
      heard.section.samples_value_set(b == 9 ? 30.5 : 3);
      unheard.section.samples_value_set(b == 9 ? 30.5 : 3);
    }
    for (int i = 0; i < 64; ++i) in[i] = std::sin(0.1 * (b * 64 + i)) + 0.01 * b;
    if (b == 4) in[3] = std::numeric_limits<double>::quiet_NaN(), in[4] = -HUGE_VAL;
    heard.run({in.data(), in.data()}, {outL.data(), outR.data()}, 64);
    if (b % 3 == 0) {
      unheard.run({in.data(), in.data()}, {}, 64);
    } else if (b % 3 == 1) {
      unheard.run({in.data(), in.data()}, {gotL.data()}, 64);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(bits(gotL[i]), bits(outL[i])) << i;
    } else {
      unheard.run({in.data(), in.data()}, {gotL.data(), gotR.data()}, 64);
      for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(bits(gotL[i]), bits(outL[i])) << i;
        ASSERT_EQ(bits(gotR[i]), bits(outR[i])) << i;
      }
    }
  }
}

}  // namespace
}  // namespace reverb_test
