// Tests of the dry/wet blend.
#include "operators/blend.hpp"

#include <gtest/gtest.h>

#include "operators/lanes.hpp"

namespace {

TEST(Blend, MovesFromDryToWetByTheAmount) {
  struct Case {
    double dry, wet, amount, out;
  };
  // Amounts outside 0 to 1 extrapolate: 1 + 2 * (3 - 1) = 5 and 1 - (3 - 1) = -1.
  constexpr Case CASES[] = {
      {0.25, -1, 0, 0.25}, {0.25, -1, 1, -1}, {2, 4, 0.5, 3}, {1, 3, 2, 5}, {1, 3, -1, -1},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(ops::blend(c.dry, c.wet, c.amount), c.out);
  }
}

TEST(Blend, LanesAndBlocksGiveEachSamplesBlendBitForBit) {
  const double dry[] = {0.1, -0.7, 0.33, 1e-300};
  const double wet[] = {0.9, 0.2, -0.01, 3};
  const double amount[] = {0.3, 0.77, 1.0 / 3, 0.5};
  double out[4];
  ops::blend_block(dry, wet, amount, out, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The scalar formula is the reference for both the block form and the two-lane form, compared
    // exactly.
    const double one = dry[i] + amount[i] * (wet[i] - dry[i]);
    EXPECT_EQ(out[i], one);
    // Both lanes carry the same sample, so each must equal the scalar result.
    const ops::Lanes both =
        ops::blend(ops::Lanes{dry[i], dry[i]}, ops::Lanes{wet[i], wet[i]}, amount[i]);
    EXPECT_EQ(both[0], one);
    EXPECT_EQ(both[1], one);
  }
}

}  // namespace
