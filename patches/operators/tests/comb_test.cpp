/*
 * Checks ops::Comb, with both lines bound to caller-owned vectors, against y[n] = a x[n] + b
 * x[n-d] + c y[n-d]. It also checks that the delay is limited to one second of samples.
 */
#include "operators/comb.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BoundComb {
  std::vector<double> ff = std::vector<double>(ops::Comb::FRAMES);
  std::vector<double> fb = std::vector<double>(ops::Comb::FRAMES);
  ops::Comb op;

  BoundComb(double a, double b, double c) {
    op.a = a;
    op.b = b;
    op.c = c;
    for (auto* line : {&op.feed_forward, &op.feed_back}) line->max_delay = ops::Comb::MAX_DELAY;
    op.feed_forward.bind(ff.data(), ops::Comb::FRAMES);
    op.feed_back.bind(fb.data(), ops::Comb::FRAMES);
  }
};

TEST(Comb, FeedForwardTapScalesTheDelayedInput) {
  // Only the feed-forward tap b is non-zero.
  BoundComb comb(0, 0.99, 0);
  for (int i = 0; i < 50; ++i) {
    const double y = comb.op.process(i + 1, 5, 2000);  // 10 samples
    ASSERT_EQ(y, i >= 10 ? 0.99 * (i + 1 - 10) : 0) << i;
  }
}

TEST(Comb, SumsDirectDelayedInputAndDelayedOutput) {
  BoundComb comb(0.5, 0.25, 0.5);
  std::vector<double> x(40), y(40);
  for (int i = 0; i < 40; ++i) x[i] = i % 7 - 3;
  for (int i = 0; i < 40; ++i) {
    y[i] = comb.op.process(x[i], 2, 2000);  // 4 samples
    // Before the fourth sample only the direct term a x[n] is present.
    const double want = 0.5 * x[i] + (i >= 4 ? 0.25 * x[i - 4] + 0.5 * y[i - 4] : 0);
    ASSERT_DOUBLE_EQ(y[i], want) << i;
  }
}

TEST(Comb, DelayIsLimitedToOneSecondOfSamples) {
  BoundComb comb(0, 1, 0);
  const double rate = 1000;  // one second is 1000 samples, well below the lines' maximum
  for (int i = 0; i < 1500; ++i) {
    // 5000 ms is asked for, but the outputs show a delay of 1000 samples.
    const double y = comb.op.process(i + 1, 5000, rate);
    if (i >= 1000) {
      ASSERT_EQ(y, i + 1 - 1000) << i;
    }
  }
}

}  // namespace
