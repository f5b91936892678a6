// DriveLow~ and DriveHigh~ on their own: the makeup gain, the tone control and their reports.
#include "drive_section.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using DriveLow = VORN::rotary::VORNSubpatcher_1066;
using DriveHigh = VORN::rotary::VORNSubpatcher_1074;

struct Case {
  double percent, gain, low_tone, high_tone;
};
constexpr Case CASES[] = {{0, 0.99958, 20, 1}, {50, 0.30907, 76.57, 0.327}, {100, 0.24870, 100, 0.2}};

TEST(DriveSection, ReportsGainAndToneOncePerSteadyDrive) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.percent);
    SectionRig<DriveLow> low;
    SectionRig<DriveHigh> high;
    low.section.percent_value_set(c.percent);
    high.section.percent_value_set(c.percent);
    low.run({constant(48000, 0), constant(48000, 0)});
    high.run({constant(48000, 0), constant(48000, 0)});
    const auto gains = low.monitored("DriveLow~/number~_obj-11");
    ASSERT_FALSE(gains.empty());
    EXPECT_NEAR(gains.back(), c.gain, 5e-6);
    EXPECT_NEAR(low.monitored("DriveLow~/number~_obj-19").back(), c.low_tone, 0.005);
    EXPECT_NEAR(high.monitored("DriveHigh~/number~_obj-19").back(), c.high_tone, 0.0005);
    EXPECT_NEAR(low.monitored("DriveLow~/number~_obj-10").back(),
                std::atan(1 + 0.14 * c.percent), 1e-12);
    // The first report comes from the ramp's start; the settled value follows once.
    EXPECT_LE(gains.size(), 2u);
  }
}

TEST(DriveSection, AtZeroSmallSignalsPassAtTheMakeupGain) {
  SectionRig<DriveHigh> rig;
  rig.section.percent_value_set(0);
  std::vector<double> x(48000);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = 1e-4 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000);
  const auto out = rig.run({x, x});
  double in_sum = 0, out_sum = 0;
  for (std::size_t i = 24000; i < x.size(); ++i) in_sum += x[i] * x[i], out_sum += out[0][i] * out[0][i];
  EXPECT_NEAR(10 * std::log10(out_sum / in_sum), -0.0036, 0.0005);
}

TEST(DriveSection, IsSilentUntilTheFirstDriveArrives) {
  SectionRig<DriveLow> rig;
  const auto out = rig.run({noise(256, 1), noise(256, 2)});
  for (double v : out[0]) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace rotary_test
