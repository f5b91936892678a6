#include "operators/ramp_follower.hpp"

#include <gtest/gtest.h>

#include <vector>

// A step of the input is followed on a straight line over the rise or the fall time (at least
// one sample), then the output is the input itself.
TEST(RampFollower, FollowsEachNewValueOnAStraightLine) {
  struct Case {
    double from, to, rise, fall;
    std::vector<double> outputs;  // from the sample where the input becomes `to`
  };
  const Case CASES[] = {{0, 1, 4, 8, {0.25, 0.5, 0.75, 1, 1}},
                        {1, 0, 4, 2, {0.5, 0, 0}},
                        {0, 1, 0, 0, {1, 1}},
                        {0, 1, 0.5, 0, {1, 1}},
                        {0.5, 0.5, 4, 4, {0.5, 0.5}}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    ops::RampFollower follower;
    for (int i = 0; i < 20; ++i) follower.process(c.from, 1, 1);
    ASSERT_EQ(follower.output, c.from);
    for (double want : c.outputs) EXPECT_DOUBLE_EQ(follower.process(c.to, c.rise, c.fall), want);
  }
}

// A new value while a line runs starts a new line from where the output stands.
TEST(RampFollower, ANewValueStartsFromTheOutput) {
  ops::RampFollower follower;
  EXPECT_DOUBLE_EQ(follower.process(1, 4, 4), 0.25);
  EXPECT_DOUBLE_EQ(follower.process(1, 4, 4), 0.5);
  EXPECT_DOUBLE_EQ(follower.process(0, 4, 2), 0.25);
  EXPECT_DOUBLE_EQ(follower.process(0, 4, 2), 0);
  EXPECT_DOUBLE_EQ(follower.process(0, 4, 2), 0);
}
