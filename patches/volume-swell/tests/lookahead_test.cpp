// The look-ahead delay, driven through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "swell_host.hpp"

namespace swelltest {
namespace {

// Output of an impulse at sample 0 with the lookahead set before the first block.
Output impulse_response(SwellHost& swell, double lookahead, std::size_t frames) {
  swell.host().set_parameter(LOOKAHEAD, lookahead, 0);
  std::vector<double> x(frames, 0.0);
  x[0] = 1;
  return swell.run(x);
}

TEST(Lookahead, DefaultDelaysBy25ms) {
  SwellHost swell;
  const auto x = tone(4800, 48000);
  const auto out = swell.run(x);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double expected = i >= 1200 ? x[i - 1200] : 0.0;
    ASSERT_NEAR(out.out1[i], expected, 1e-12) << i;
    ASSERT_NEAR(out.out2[i], expected, 1e-12) << i;
    ASSERT_EQ(out.out3[i], 1.0) << i;
  }
  EXPECT_EQ(swell.attacks(), 0u);
}

TEST(Lookahead, PercentSetsTheDelayAtEachRate) {
  struct Case {
    double rate, percent, delay;
  };
  constexpr Case CASES[] = {
      {48000, 0, 1200}, {48000, 100, 4800}, {44100, 0, 1102.5}, {44100, 100, 4410}};
  for (auto c : CASES) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.percent << " %");
    SwellHost swell(c.rate);
    const auto out = impulse_response(swell, c.percent, 6000);
    const auto whole = std::size_t(std::floor(c.delay));
    const double fraction = c.delay - double(whole);
    EXPECT_NEAR(out.out1[whole], 1 - fraction, 1e-9);
    EXPECT_NEAR(out.out1[whole + 1], fraction, 1e-9);
    double rest = 0;
    for (double v : out.out1) rest += std::fabs(v);
    EXPECT_NEAR(rest, 1, 1e-9);
  }
}

TEST(Lookahead, ChangeCrossfadesWithoutAJump) {
  SwellHost swell;
  const auto x = tone(48000, 48000, 0.9);
  const std::size_t change = 94 * 128;  // a block start: setters act between blocks
  swell.host().set_parameter(LOOKAHEAD, 100, swell.ms(double(change)) + 0.001);
  const auto out = swell.run(x);
  // A 440 Hz tone of 0.9 moves at most 0.052 per sample; a switch of delay would jump far more.
  double largest = 0;
  for (std::size_t i = 1; i < out.out1.size(); ++i)
    largest = std::max(largest, std::fabs(out.out1[i] - out.out1[i - 1]));
  EXPECT_LT(largest, 0.06);
  // After the 50 ms fade the new delay of 4800 samples holds.
  for (std::size_t i = change + 2400; i < x.size(); ++i)
    ASSERT_NEAR(out.out1[i], x[i - 4800], 1e-12) << i;
  // The old delay is read for one more sample at the change, then faded out.
  EXPECT_NEAR(out.out1[change], x[change - 1200], 1e-12);
  const double f = 2399.0 / 2400;
  EXPECT_NEAR(out.out1[change + 1], f * x[change + 1 - 1200] + (1 - f) * x[change + 1 - 4800],
              1e-12);
}

TEST(Lookahead, RateChangeClearsTheLinesAndKeepsTheTarget) {
  SwellHost swell;
  swell.run(tone(4800, 48000, 0.9));
  swell.host().prepare(44100, 128);
  std::vector<double> x(3000, 0.0);
  x[0] = 1;
  const auto out = swell.run(x);
  for (std::size_t i = 0; i < out.out1.size(); ++i)
    ASSERT_EQ(out.out1[i], i == 1200 ? 1.0 : 0.0) << i;  // 1200 samples until a new value
}

// A prepare at a lower rate 10 ms into the 50 ms crossfade of a lookahead change ends it: its
// length at the new rate would make the blend factor pass 1. A new lookahead follows at the new
// rate. With a constant input of 0.25 every output stays within the blend of two reads of it.
TEST(Lookahead, APrepareEndsTheCrossfade) {
  struct Case {
    double from, to, first, second, third;  // rates (Hz) and lookaheads (%)
  };
  constexpr Case CASES[] = {{96000, 8000, 0, 100, 0}, {192000, 44100, 100, 30, 0}};
  for (auto c : CASES) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " Hz");
    SwellHost swell(c.from);
    auto level = [](double frames) { return std::vector<double>(std::size_t(frames), 0.25); };
    swell.host().set_parameter(LOOKAHEAD, c.first, 0);
    swell.run(level(c.from));
    swell.host().set_parameter(LOOKAHEAD, c.second, swell.host().now_ms());
    swell.run(level(c.from * 0.01));
    swell.host().prepare(c.to, 128);
    swell.host().set_parameter(LOOKAHEAD, c.third, swell.host().now_ms());
    const auto out = swell.run(level(c.to));
    for (const auto* y : {&out.out1, &out.out2}) {
      EXPECT_GE(*std::min_element(y->begin(), y->end()), 0);
      EXPECT_LE(*std::max_element(y->begin(), y->end()), 0.25);
    }
    EXPECT_EQ(out.out1.back(), 0.25);  // the new delay holds
  }
}

TEST(Lookahead, SampleBoxDelaysAtMostTheMaximum) {
  SwellHost swell(44100);
  swell.host().send_number(sdbm("valin"), sdbm("Lookahead~/number_obj-10"), 10000, 0);
  std::vector<double> x(6000, 0.0);
  x[0] = 1;
  const auto out = swell.run(x);
  EXPECT_EQ(out.out1[4410], 1);
}

TEST(Lookahead, MissingInputsGiveSilence) {
  SwellHost swell;
  std::vector<double> out1(256), out2(256), out3(256);
  double* outs[] = {out1.data(), out2.data(), out3.data()};
  swell.host().process(nullptr, 0, outs, 3, 256);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(out1[i], 0);
    EXPECT_EQ(out2[i], 0);
    EXPECT_EQ(out3[i], 1);
  }
  EXPECT_EQ(swell.attacks(), 0u);
}

}  // namespace
}  // namespace swelltest
