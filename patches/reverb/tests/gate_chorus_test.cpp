// "Gate~" and "Chorus~" in process.
#include <cmath>
#include <vector>

#include "chorus.hpp"
#include "feedback.hpp"
#include "section_fixture.hpp"

namespace reverb_test {
namespace {

// The gate's gain, read from its output for a constant input of `level` dB after its envelope
// has settled (attack 250 ms).
double gateGain(double level_db) {
  Rig<VORN::VORNSubpatcher_1119> rig(48000, 480);
  rig.section.initializeObjects();
  for (VORN::ClockId clock : VORN::VORNSubpatcher_1119::CLOCK_LOADMESS)
    rig.section.processClockEvent(0, clock, false, 0);
  const double x = std::pow(10.0, level_db / 20);
  std::vector<double> in(480, x), outL(480), outR(480);
  for (int b = 0; b < 40; ++b) rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 480);
  return outL.back() / x;
}

TEST(Gate, ClosedBelowMinus36OpenFromMinus24) {
  EXPECT_EQ(gateGain(-40), 0);
  EXPECT_EQ(gateGain(-24), 1);
  EXPECT_EQ(gateGain(-10), 1);
  const double middle = gateGain(-30);
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 1);
}

TEST(Chorus, ZeroPassesTheInputAndTheSweepStaysWithinAHundredSamples) {
  Rig<VORN::VORNSubpatcher_1126> rig(48000, 128);
  rig.section.numberobj_28_value_set(0);
  std::vector<double> in(128), outL(128), outR(128);
  for (int b = 0; b < 20; ++b) {
    for (int i = 0; i < 128; ++i) in[i] = std::sin(0.01 * (b * 128 + i));
    rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 128);
    ASSERT_EQ(outL, in);
    ASSERT_EQ(outR, in);
  }
  // Full chorus on a unit impulse train: every echo lies within 100 samples of its impulse.
  rig.section.numberobj_28_value_set(100);
  std::vector<double> pulses(128, 0.0);
  pulses[0] = 1;
  for (int b = 0; b < 400; ++b) {
    rig.run({pulses.data(), pulses.data()}, {outL.data(), outR.data()}, 128);
    for (int i = 101; i < 128; ++i) ASSERT_EQ(outL[i], 0) << b << " " << i;
  }
}

}  // namespace
}  // namespace reverb_test
