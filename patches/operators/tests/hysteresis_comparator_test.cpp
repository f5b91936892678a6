/*
 * Checks that HysteresisComparator.process(v, t) turns on at v >= t and off at v <= t - 1. Where t
 * - 1 rounds to t, it stays on at v = t and turns off only below.
 */
#include "operators/hysteresis_comparator.hpp"

#include <gtest/gtest.h>

namespace {

TEST(HysteresisComparator, OnAtTheThresholdOffAtOneBelow) {
  struct Case {
    double v;
    double out;
  };
  constexpr Case STEPS[] = {{9.99, 0}, {10, 1}, {9.5, 1}, {9.01, 1}, {9, 0}, {9.5, 0}, {11, 1}};
  ops::HysteresisComparator cmp;
  for (auto s : STEPS) {
    SCOPED_TRACE(s.v);
    EXPECT_EQ(cmp.process(s.v, 10), s.out);
  }
}

TEST(HysteresisComparator, HugeThresholdTurnsOffOnlyBelowIt) {
  ops::HysteresisComparator cmp;
  const double t = 1e17;  // t - 1 == t
  EXPECT_EQ(cmp.process(t, t), 1);
  EXPECT_EQ(cmp.process(t, t), 1);
  EXPECT_EQ(cmp.process(t / 2, t), 0);
}

}  // namespace
