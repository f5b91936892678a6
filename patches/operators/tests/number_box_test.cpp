/*
 * These tests check NumberBox::set, which stores and returns the value clamped to the box range.
 * In any format other than the default float one, set also truncates toward zero. They also check
 * set_format, whose argument is truncated and limited to 0..6, with NaN becoming 0.
 */
#include "operators/number_box.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberBox, KeepsFractionsInFloatFormat) {
  ops::NumberBox box;
  EXPECT_EQ(box.set(49.9994), 49.9994);
  EXPECT_EQ(box.value, 49.9994);
}

TEST(NumberBox, TruncatesTowardZeroInOtherFormats) {
  ops::NumberBox box;
  box.set_format(0);
  EXPECT_EQ(box.set(2.9), 2.0);
  EXPECT_EQ(box.set(-2.9), -2.0);
}

TEST(NumberBox, ClampsToItsRangeBeforeAndAfterTruncation) {
  auto box = ops::NumberBox::with_range(-1, 1);
  EXPECT_EQ(box.set(3), 1.0);
  EXPECT_EQ(box.set(-7.5), -1.0);
  box.set_format(1);
  // In format 1, 0.7 is inside -1..1 and truncates to 0.
  EXPECT_EQ(box.set(0.7), 0.0);
}

TEST(NumberBox, FormatMessageIsLimitedAndTruncated) {
  struct Case {
    double in;
    long format;
  };
  constexpr Case CASES[] = {
      {9, 6}, {-3, 0}, {3.7, 3}, {6, 6}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.in);
    ops::NumberBox box;
    box.set_format(c.in);
    EXPECT_EQ(box.format, c.format);
  }
}

}  // namespace
