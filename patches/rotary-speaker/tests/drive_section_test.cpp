// DriveLow~ and DriveHigh~ on their own: the makeup gain, the tone control and their reports.
#include "drive_section.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using DriveLow = VORN::rotary::VORNSubpatcher_1066;
using DriveHigh = VORN::rotary::VORNSubpatcher_1074;

struct Case {
  double percent, gain, low_tone, high_tone;
};
constexpr Case CASES[] = {
    {0, 0.99958, 20, 1}, {50, 0.30907, 76.57, 0.327}, {100, 0.24870, 100, 0.2}};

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
    EXPECT_NEAR(low.monitored("DriveLow~/number~_obj-10").back(), std::atan(1 + 0.14 * c.percent),
                1e-12);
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
  for (std::size_t i = 24000; i < x.size(); ++i)
    in_sum += x[i] * x[i], out_sum += out[0][i] * out[0][i];
  EXPECT_NEAR(10 * std::log10(out_sum / in_sum), -0.0036, 0.0005);
}

TEST(DriveSection, IsSilentUntilTheFirstDriveArrives) {
  SectionRig<DriveLow> rig;
  const auto out = rig.run({noise(256, 1), noise(256, 2)});
  for (double v : out[0]) ASSERT_EQ(v, 0);
}

// A resting drive leaves its buffers from block to block while they hold its value: after a
// move and a rest in short blocks before full ones, bit for bit as a drive whose settled value
// is sent again before every block (a ramp to where it stands, filling every buffer anew).
TEST(DriveSection, RestingDriveMatchesAFreshFillEveryBlock) {
  SectionRig<DriveLow> held, fresh;
  struct Step {
    double percent;
    std::size_t blocks, length;
  };
  const Step steps[] = {{40, 30, 128}, {90, 30, 64}, {90, 4, 128}, {10, 30, 100}, {10, 4, 128}};
  int seed = 1;
  double percent = 0;
  for (const Step& step : steps) {
    const bool moved = step.percent != percent;
    if (moved) held.section.percent_value_set(percent = step.percent);
    for (std::size_t b = 0; b < step.blocks; ++b) {
      SCOPED_TRACE(seed);
      // Sent again once the 10 ms ramp has surely settled.
      if (!moved || b * step.length >= 600 || b == 0) fresh.section.percent_value_set(percent);
      const std::vector<std::vector<double>> in = {noise(step.length, seed),
                                                   noise(step.length, seed + 1)};
      seed += 2;
      const auto expected = fresh.run(in), got = held.run(in);
      for (std::size_t c = 0; c < 2; ++c)
        ASSERT_EQ(std::memcmp(got[c].data(), expected[c].data(), step.length * sizeof(double)), 0)
            << c;
    }
  }
}

}  // namespace
}  // namespace rotary_test
