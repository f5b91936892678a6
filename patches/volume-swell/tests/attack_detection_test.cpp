// Attack detection and the swell it starts, driven through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "swell_host.hpp"

namespace swelltest {
namespace {

// Hashed once so every lookup compares against the tag under which the library's number and toggle
// reports were recorded.
const auto VALOUT = sdbm("valout");

// The last value a box or toggle reported.
double last_value(const SwellHost& swell, const char* object) {
  // find filters the recorded messages by kind, tag and object hash, in the order they were sent,
  // so back() is the latest report.
  const auto values = swell.find(Kind::Number, VALOUT, sdbm(object));
  // NaN when nothing was reported, so a missing report fails EXPECT_NEAR and EXPECT_EQ instead of
  // passing as 0.
  return values.empty() ? std::nan("") : values.back().value;
}

TEST(AttackDetection, SenseSetsOffsetGapAndGate) {
  struct Case {
    double sense, offset, gap, gate;
  };
  // At sense 50, 1 - sqrt(0.5) is about 0.2929, giving an offset near 29.29 and a gap near 292.9
  // ms. Sense 0 gives the full 100 and 1000 with the gate off, and sense 100 gives zero for both.
  const Case CASES[] = {{0, 100, 1000, 0},
                        {50, 100 * (1 - std::sqrt(0.5)), 1000 * (1 - std::sqrt(0.5)), 1},
                        {100, 0, 0, 1}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.sense);
    // A fresh host per case, so reports from one sense value cannot be the last value seen for the
    // next.
    SwellHost swell;
    swell.host().set_parameter(SENSE, c.sense, 0);
    // One 128-sample block lets the new sense reach the patch and its reports be recorded.
    swell.silence(128);
    EXPECT_NEAR(last_value(swell, "AttackDetection~/number_obj-29"), c.offset, 1e-9);
    EXPECT_NEAR(last_value(swell, "AttackDetection~/number_obj-58"), c.gap, 1e-9);
    EXPECT_EQ(last_value(swell, "AttackDetection~/toggle_obj-64"), c.gate);
  }
}

TEST(AttackDetection, SenseZeroNeverAttacks) {
  SwellHost swell;
  // No sense is set, so it stays at its initial 0. Two loud bursts after silence must still give
  // no attack and a constant envelope.
  const auto x = join({std::vector<double>(24000, 0.0), tone(24000, 48000, 0.9),
                       std::vector<double>(24000, 0.0), tone(24000, 48000, 0.9)});
  const auto out = swell.run(x);
  EXPECT_EQ(swell.attacks(), 0u);
  for (double v : out.out3) ASSERT_EQ(v, 1.0);
}

TEST(AttackDetection, BurstAfterSilenceStartsOneSwell) {
  SwellHost swell;
  swell.host().set_parameter(SENSE, 50, 0);
  // 28800 samples is 0.6 s, longer than the 292.9 ms gap that sense 50 sets.
  const std::size_t onset = 28800;  // 0.6 s of silence first
  const auto x =
      join({std::vector<double>(onset, 0.0), tone(24000, 48000), std::vector<double>(24000, 0.0)});
  const auto out = swell.run(x);
  ASSERT_EQ(swell.attacks(), 1u);

  std::size_t restart = 0;  // the last sample at full level before the fall
  while (restart + 1 < out.out3.size() && out.out3[restart + 1] == 1.0) ++restart;
  ASSERT_GT(restart, onset);
  // 1200 samples is the 25 ms look-ahead at 48 kHz.
  EXPECT_LT(restart, onset + 1200);  // found within the look-ahead
  // 240 samples is the 5 ms fall, after which the envelope is exactly zero.
  EXPECT_EQ(out.out3[restart + 240], 0.0);
  // 150 ms at 48 kHz is 7200 samples, so the rise ends at restart + 240 + 7200, rounded up.
  const auto full = std::size_t(std::ceil(double(restart) + 240 + 150 * 48000 * 0.001));
  EXPECT_LT(out.out3[full - 1], 1.0);
  EXPECT_EQ(out.out3[full], 1.0);
  // The delayed onset arrives while the envelope is still near zero.
  EXPECT_LT(out.out3[onset + 1200], 0.05);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Both outputs must equal the input delayed by 1200 samples times the envelope, with zeros
    // before the delay fills.
    const double delayed = i >= 1200 ? x[i - 1200] : 0.0;
    ASSERT_EQ(out.out1[i], delayed * out.out3[i]) << i;
    ASSERT_EQ(out.out2[i], delayed * out.out3[i]) << i;
  }
}

TEST(AttackDetection, RiseSoonAfterAFallIsRejected) {
  SwellHost swell;
  swell.host().set_parameter(SENSE, 50, 0);  // quiet gap 292.9 ms
  const auto burst = tone(14400, 48000);     // 0.3 s
  const auto out = swell.run(
      join({std::vector<double>(28800, 0.0), burst, std::vector<double>(4800, 0.0), burst}));
  EXPECT_EQ(swell.attacks(), 1u);
  // After a further second of silence the same burst is accepted, giving a second attack.
  swell.run(join({std::vector<double>(48000, 0.0), burst}));
  EXPECT_EQ(swell.attacks(), 2u);
}

TEST(AttackDetection, GapIsMeasuredFromTheLastFall) {
  struct Case {
    double gap_ms;
    double accepted;
  };
  // With sense 50 the gap limit is about 292.9 ms, so 200 ms is rejected and 300 ms accepted.
  constexpr Case CASES[] = {{200, 0}, {300, 1}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.gap_ms);
    SwellHost swell;
    swell.host().set_parameter(SENSE, 50, 0);
    swell.host().send_bang(TAG_BANGIN, sdbm("AttackDetection~/button_obj-80"), 1000);
    swell.host().send_bang(TAG_BANGIN, sdbm("AttackDetection~/button_obj-78"), 1000 + c.gap_ms);
    // 96000 samples (2 s) runs past both bang times so both are delivered.
    swell.silence(96000);
    EXPECT_EQ(last_value(swell, "AttackDetection~/number_obj-74"), c.gap_ms);
    EXPECT_EQ(last_value(swell, "AttackDetection~/toggle_obj-16"), c.accepted);
    EXPECT_EQ(swell.attacks(), std::size_t(c.accepted));
  }
}

TEST(AttackDetection, AcceptToggleStartsAnAttack) {
  SwellHost swell;
  // A value of 3 is sent at 10 ms; the toggle then reports 1, and that alone starts an attack with
  // no input signal.
  swell.host().send_number(sdbm("valin"), sdbm("AttackDetection~/toggle_obj-16"), 3, 10);
  const auto env = swell.silence(4800).out3;
  EXPECT_EQ(swell.attacks(), 1u);
  EXPECT_EQ(swell.find(Kind::Bang, sdbm("bangout"), sdbm("AttackDetection~/button_obj-53")).size(),
            1u);
  EXPECT_EQ(last_value(swell, "AttackDetection~/toggle_obj-16"), 1);
  // 480 samples is 10 ms at 48 kHz, and 240 more is the 5 ms fall to zero.
  EXPECT_EQ(env[480 + 240], 0.0);  // restarted at sample 480 (10 ms)
}

TEST(AttackDetection, NonFiniteInputLeavesDetectionWorking) {
  SwellHost swell;
  swell.host().set_parameter(SENSE, 50, 0);
  auto wild = tone(4800, 48000);
  for (std::size_t i = 0; i < wild.size(); i += 7)
    wild[i] = i % 2 ? std::numeric_limits<double>::infinity() : std::nan("");
  const auto out = swell.run(join(
      {std::vector<double>(28800, 0.0), wild, std::vector<double>(48000, 0.0), tone(9600, 48000)}));
  for (std::size_t i = 0; i < out.out1.size(); ++i) {
    ASSERT_TRUE(std::isfinite(out.out1[i])) << i;
    ASSERT_TRUE(std::isfinite(out.out3[i])) << i;
  }
  // One attack for the corrupted burst and one for the clean tone after a second of silence, so
  // detection survives the bad samples.
  EXPECT_EQ(swell.attacks(), 2u);
}

}  // namespace
}  // namespace swelltest
