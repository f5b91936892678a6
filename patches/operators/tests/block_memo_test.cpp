// Tests of the block memo: a block is recalled only from the same state and input bits.
#include "operators/block_memo.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Memo = ops::BlockMemo<2, 2>;

TEST(BlockMemo, RecallsTheOutputsAndStateMadeFromTheSameBits) {
  Memo memo;
  // Blocks of up to 4 samples can be remembered.
  memo.reserve(4);
  const Memo::State from = {0.5, 1e-3};
  const double input[] = {0.1, 0.2, 0.3};
  double a[] = {1, 2, 3}, b[] = {-1, -2, -3};
  EXPECT_FALSE(memo.holds(from, input, 3));
  // Stores the outputs a and b for 3 samples of input starting from state from, together with the
  // state the block ends in.
  memo.remember(from, input, {a, b}, 3, {0.75, 1e-3});
  ASSERT_TRUE(memo.holds(from, input, 3));
  double x[3] = {}, y[3] = {};
  // recall() copies the remembered outputs into x and y and returns the remembered end state.
  const Memo::State after = memo.recall({x, y}, 3);
  EXPECT_EQ(after[0], 0.75);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(x[i], a[i]);
    EXPECT_EQ(y[i], b[i]);
  }
}

TEST(BlockMemo, HoldsNothingForOtherBitsOrALongerBlockThanReserved) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN in the state. The cases expect the same NaN to match and -0 not to match 0, so states
  // compare by their bits.
  const Memo::State from = {0.0, nan};
  const double input[] = {0.1, 0.2, 0.3, 0.4, 0.5};
  double a[5] = {}, b[5] = {};
  struct Case {
    const char* name;
    Memo::State from;
    double first_input;
    std::size_t n;
  };
  const Case cases[] = {
      {"the same NaN", {0.0, nan}, 0.1, 3},
      {"-0 for 0 in the state", {-0.0, nan}, 0.1, 3},
      {"another input", {0.0, nan}, 0.11, 3},
      {"fewer samples", {0.0, nan}, 0.1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memo memo;
    memo.reserve(4);
    memo.remember(from, input, {a, b}, 3, from);
    double other[3] = {c.first_input, 0.2, 0.3};
    // Only the unchanged case holds; another first input, a signed zero or a shorter block does
    // not.
    EXPECT_EQ(memo.holds(c.from, other, c.n), c.name == std::string("the same NaN"));
  }
  Memo memo;
  memo.reserve(4);
  // Five samples exceed the four reserved, so nothing is held even for identical input and state.
  memo.remember(from, input, {a, b}, 5, from);
  EXPECT_FALSE(memo.holds(from, input, 5));
}

}  // namespace
