// Knob steps of parameters with a fixed number of values.
#include "param/param_step.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  uint64_t count;
  double detent_mul;
  double step;
};
constexpr Case CASES[] = {
    {5, 1.0, 0.25},      // steps 5: four detents from first to last
    {2, 1.0, 1.0},       // two texts: one detent
    {3, 4.0, 1.0 / 11},  // detents spread each value over four
    {1, 1.0, 1.0},       // a lone value on one detent: the whole range, not 1 / 0
    {0, 1.0, -1.0},      // no values at all
    {0, 4.0, -1.0},     {1, 4.0, 1.0 / 3},  // a lone value spread over four detents
};

TEST(SteppedDelta, SpreadsValuesOverDetentsAndNeverDividesByZero) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.count << " values x " << c.detent_mul);
    EXPECT_DOUBLE_EQ(param::stepped_delta(c.count, c.detent_mul), c.step);
  }
}

}  // namespace
