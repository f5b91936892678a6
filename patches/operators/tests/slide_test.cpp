/*
 * Checks that the slide closes a thousandth of its gap each step, nearing 1 - 1/e after 1000
 * steps, and ignores non-finite inputs.
 */
#include "operators/slide.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Slide, ApproachesItsInputByOneThousandthPerSample) {
  ops::Slide s;
  EXPECT_EQ(s.step(1), 0.001);
  for (int i = 1; i < 1000; ++i) s.step(1);
  EXPECT_NEAR(s.y, 1 - std::exp(-1.0), 1e-3);
  const double held = s.y;
  EXPECT_EQ(s.step(NAN), held);
  EXPECT_EQ(s.step(INFINITY), held);
}

}  // namespace
