#include "operators/triangle.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Triangle, RisesToOneAtHalfAndWrapsAnyPhase) {
  struct Case {
    double phase, value;
  };
  for (Case c : {Case{0, 0}, Case{0.25, 0.5}, Case{0.5, 1}, Case{0.75, 0.5}, Case{1, 0},
                 Case{1.25, 0.5}, Case{-0.25, 0.5}, Case{-1, 0}}) {
    SCOPED_TRACE(c.phase);
    EXPECT_EQ(ops::triangle(c.phase), c.value);
  }
}

}  // namespace
