/*
 * Checks ops::Allpass with its two delay lines bound to caller-owned vectors. It covers the
 * first-sample gain of a four-stage chain, agreement with y[n] = -g x[n] + x[n-d] + g y[n-d], the
 * limiting of delay times, and that an infinite input is not kept in the lines.
 */
#include "operators/allpass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// An allpass with both lines bound to their own 65536-frame rings.
struct BoundAllpass {
  std::vector<double> ff = std::vector<double>(ops::Allpass::FRAMES);
  std::vector<double> fb = std::vector<double>(ops::Allpass::FRAMES);
  ops::Allpass op;

  explicit BoundAllpass(double gain) {
    op.gain = gain;
    // Each line gets the operator's MAX_DELAY as its limit before its storage is bound.
    for (auto* line : {&op.feed_forward, &op.feed_back}) line->max_delay = ops::Allpass::MAX_DELAY;
    op.feed_forward.bind(ff.data(), ops::Allpass::FRAMES);
    op.feed_back.bind(fb.data(), ops::Allpass::FRAMES);
  }
};

TEST(Allpass, ChainOfFourGivesTheProductOfTheDirectTermsOnTheImpulseSample) {
  BoundAllpass stages[] = {BoundAllpass(0.75), BoundAllpass(0.75), BoundAllpass(0.625),
                           BoundAllpass(0.625)};
  const double times_ms[] = {4.76, 3.58, 12.73, 9.3};
  double x = 1;
  for (int k = 0; k < 4; ++k) x = stages[k].op.process(x, times_ms[k], 44100);
  // With empty lines each stage outputs only -gain times its input, so four stages give 0.75 *
  // 0.75 * 0.625 * 0.625 = 0.2197265625, the four minus signs cancelling.
  EXPECT_EQ(x, 0.2197265625);
}

TEST(Allpass, FollowsTheClassicRecursion) {
  BoundAllpass a(0.5);
  const int d = 10;  // 10 samples at 1 kHz and 10 ms
  std::vector<double> x(100), y(100);
  // A sine with an extra unit impulse at sample 3.
  for (int i = 0; i < 100; ++i) x[i] = std::sin(0.3 * i) + (i == 3);
  for (int i = 0; i < 100; ++i) {
    y[i] = a.op.process(x[i], 10, 1000);
    // Until d samples have passed, both delayed terms read empty history and only the direct term
    // is left.
    const double want = -0.5 * x[i] + (i >= d ? x[i - d] + 0.5 * y[i - d] : 0);
    ASSERT_NEAR(y[i], want, 1e-12) << i;
  }
}

TEST(Allpass, ZeroGainIsAPlainDelayAndTimesAreLimited) {
  struct Case {
    double time_ms;
    int delay;
  };
  // 1 kHz: 3 ms is 3 samples; negative and NaN times read one sample back; 50 s is 44100.
  const Case CASES[] = {
      {3, 3}, {-5, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}, {50000, 44100}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.time_ms);
    BoundAllpass a(0);
    for (int i = 0; i < 45000; ++i) {
      // An input of i + 1 makes each output name the sample it was delayed from; the first output
      // is left unchecked.
      const double y = a.op.process(i + 1, c.time_ms, 1000);
      if (i >= c.delay) {
        ASSERT_EQ(y, i + 1 - c.delay) << i;
      } else if (i > 0) {
        ASSERT_EQ(y, 0) << i;
      }
    }
  }
}

TEST(Allpass, NonFiniteInputNeverStaysInTheLines) {
  BoundAllpass a(0.75);
  a.op.process(std::numeric_limits<double>::infinity(), 1, 1000);
  // At 1 ms and 1 kHz the lines read one sample back, so the following outputs read where the
  // infinity was written.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::isfinite(a.op.process(0, 1, 1000))) << i;
}

}  // namespace
