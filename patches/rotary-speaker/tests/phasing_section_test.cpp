// PhasingLow~ on its own: neutral at rest, the swept all-passes, the gain and the monitors.
#include "phasing_section.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using Phasing = VORN::rotary::VORNSubpatcher_1073;

TEST(PhasingSection, AtZeroLeavesTheSignalUntouched) {
  SectionRig<Phasing> rig;
  rig.section.percent_value_set(0);
  const auto x = noise(1000, 1), y = noise(1000, 2), phase = noise(1000, 3);
  const auto out = rig.run({x, y, phase});
  EXPECT_EQ(out[0], x);
  EXPECT_EQ(out[1], y);
}

TEST(PhasingSection, ReportsItsGainOncePerChange) {
  struct Case {
    double percent, gain;
  };
  for (Case c : {Case{100, 1.41}, Case{25, 1.205}}) {
    SCOPED_TRACE(c.percent);
    SectionRig<Phasing> rig;
    rig.section.percent_value_set(c.percent);
    rig.run({constant(48000, 0), constant(48000, 0), constant(48000, 0)});
    const auto gains = rig.monitored("PhasingLow~/number~_obj-15");
    ASSERT_FALSE(gains.empty());
    EXPECT_NEAR(gains.back(), c.gain, 1e-12);
    EXPECT_LE(gains.size(), 3u);  // reports at most every 100 ms, only while it moves
  }
}

// Amplitude of a sine at hz through the phaser at 100 % with its control held at phase.
double through(double hz, double phase) {
  SectionRig<Phasing> rig;
  rig.section.percent_value_set(100);
  std::vector<double> x(96000);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = std::sin(2 * std::numbers::pi * hz * double(i) / 48000);
  const auto out = rig.run({x, x, constant(x.size(), phase)});
  double sum = 0;
  for (std::size_t i = 72000; i < x.size(); ++i) sum += out[0][i] * out[0][i];
  return std::sqrt(2 * sum / 24000);
}

TEST(PhasingSection, SweepsFrom1500To4500Hz) {
  SectionRig<Phasing> rig;
  rig.run({constant(48000, 0), constant(48000, 0), constant(48000, 0)});
  EXPECT_NEAR(rig.monitored("PhasingLow~/number~_obj-38").back(), 1500, 1e-6);
  rig.run({constant(48000, 0), constant(48000, 0), constant(48000, 0.5)});
  EXPECT_NEAR(rig.monitored("PhasingLow~/number~_obj-38").back(), 4500, 1);
  // Held at 1500 Hz the half-mixed pairs cancel near 929 and 2415 Hz.
  EXPECT_LT(through(929, 0), 0.02 * through(1500, 0));
  EXPECT_LT(through(2415, 0), 0.02 * through(1500, 0));
}

}  // namespace
}  // namespace rotary_test
