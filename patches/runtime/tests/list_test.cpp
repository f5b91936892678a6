// The runtime's list: growth in blocks of eight, splice, concat, and reads past the end.
#include "runtime/list.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VORN::list;

// Reads through operator[] for the first length values only.
std::vector<double> items(const list& l) {
  std::vector<double> out;
  for (std::size_t i = 0; i < l.length; ++i) out.push_back(l[i]);
  return out;
}

class ListTest : public ::testing::Test {
 protected:
  // The once-per-library flag is cleared before each test. Otherwise only the first test to go out
  // of range would see its report printed.
  void SetUp() override { VORN::Platform::s_ErrorReportingInfo.list = false; }
};

TEST_F(ListTest, PushGrowsInBlocksOfEightKeepingValues) {
  list l;
  EXPECT_EQ(l.allocated, 0u);
  // Capacity stays 0 until the first push; eight values then fill one block of 8.
  for (int i = 0; i < 8; ++i) l.push(i);
  EXPECT_EQ(l.allocated, 8u);
  // The ninth value grows the capacity to 16 and keeps the eight before it.
  l.push(8);
  EXPECT_EQ(l.allocated, 16u);
  EXPECT_EQ(items(l), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ListTest, CapacityFollowsTheRequestedCount) {
  struct Case {
    std::size_t count;
    std::size_t capacity;
  };
  // Capacity is (count / 8 + 1) x 8, so a count of 7 gives 8, 8 gives 16 and 16 gives 24. A full
  // multiple of eight always gets one more block.
  constexpr Case CASES[] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.count);
    list l;
    l.allocate(0, c.count, false);
    EXPECT_EQ(l.allocated, c.capacity);
  }
  EXPECT_EQ(list(1, 2, 3, 4, 5, 6, 7, 8, 9).allocated, 16u);
}

TEST_F(ListTest, ReadPastTheEndReportsOnceAndYieldsZero) {
  list a(1.0, 2.0, 3.0);
  list b(4.0);
  testing::internal::CaptureStdout();
  // A const read past the end gives 0 and prints the report.
  EXPECT_EQ(std::as_const(a)[5], 0);
  // A read past the end of a second list also gives 0, but prints nothing, because the flag is
  // already set.
  EXPECT_EQ(b[1], 0);
  // The write lands in a's dummy slot, not in the list.
  a[7] = 42;  // lost
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "list index out of range\n");
  EXPECT_EQ(items(a), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(b[1], 0);
}

TEST_F(ListTest, ShiftOfAnEmptyListSharesTheReport) {
  list l;
  testing::internal::CaptureStdout();
  // Shifting an empty list gives 0 and prints its own text. The out-of-range read that follows
  // prints nothing, because both reports share one flag.
  EXPECT_EQ(l.shift(), 0);
  EXPECT_EQ(l[0], 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cannot shift out of empty list\n");
}

TEST_F(ListTest, LengthShrinksWithoutClearingAndGrowsBack) {
  list l;
  for (int i = 0; i < 10; ++i) l.push(i);
  // Lowering length hides values without clearing them, so raising it back to 10 shows 4..9 again.
  l.length = 4;
  EXPECT_EQ(items(l), (std::vector<double>{0, 1, 2, 3}));
  l.length = 10;
  EXPECT_EQ(items(l), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A length of 20 grows the capacity to (20 / 8 + 1) x 8 = 24, and the new slot 19 reads 0.
  l.length = 20;
  EXPECT_EQ(l.allocated, 24u);
  EXPECT_EQ(l[19], 0);
}

TEST_F(ListTest, SpliceTakesOutARun) {
  struct Case {
    std::vector<double> start;
    long from, count;
    std::vector<double> taken, left;
  };
  // A negative start counts from the end: -2 on four values starts at 2. A start past the end
  // takes nothing. A start before the front is held at 0. The count is cut to what is left, and
  // the capacity never changes.
  const Case CASES[] = {
      {{1, 2, 3, 4}, -2, 5, {3, 4}, {1, 2}},
      {{1, 2, 3}, 1, 1, {2}, {1, 3}},
      {{1, 2}, 7, 1, {}, {1, 2}},
      {{1, 2, 3}, -9, 1, {1}, {2, 3}},
      {{1, 2, 3}, 0, 0, {}, {1, 2, 3}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.count);
    list l;
    for (double v : c.start) l.push(v);
    const std::size_t capacity = l.allocated;
    list taken = l.splice(c.from, c.count);
    EXPECT_EQ(items(taken), c.taken);
    EXPECT_EQ(items(l), c.left);
    EXPECT_EQ(l.allocated, capacity);
  }
}

TEST_F(ListTest, ConcatLeavesBothInputs) {
  list a(1.0, 2.0);
  list b(3.0);
  // concat builds a new list and leaves both operands unchanged.
  list c = a.concat(b);
  EXPECT_EQ(items(c), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(items(a), (std::vector<double>{1, 2}));
  EXPECT_EQ(items(b), (std::vector<double>{3}));
}

TEST_F(ListTest, CopiesAreIndependent) {
  list a(1.0, 2.0);
  list b(a);
  list c;
  c = a;
  // A write to the source after copying shows that both copies hold their own values.
  a[0] = 9;
  EXPECT_EQ(items(b), (std::vector<double>{1, 2}));
  EXPECT_EQ(items(c), (std::vector<double>{1, 2}));
  list empty;
  list copy(empty);
  // Copying an empty list allocates nothing.
  EXPECT_EQ(copy.values, nullptr);
}

TEST_F(ListTest, InlineElementListConvertsBothWays) {
  // With one inline element, the first value sits in inlineValues and the rest in values.
  VORN::listbase<double, 1> one(5.0, 6.0, 7.0);
  list l(one);
  EXPECT_EQ(items(l), (std::vector<double>{5, 6, 7}));
  list m;
  m = one;
  EXPECT_EQ(items(m), (std::vector<double>{5, 6, 7}));
  EXPECT_EQ(one.inlineValues[0], 5);
  EXPECT_EQ(one.values[0], 6);
}

TEST_F(ListTest, UnshiftAndShiftWorkAtTheFront) {
  list l(2.0, 3.0);
  l.unshift(1);
  EXPECT_EQ(items(l), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(l.shift(), 1);
  EXPECT_EQ(items(l), (std::vector<double>{2, 3}));
}

TEST_F(ListTest, QuicksortCarriesValuesWithKeys) {
  VORN::indexlist keys(3, 1, 2);
  VORN::indexlist values(0, 1, 2);
  // The range 0..2 is inclusive. Each key moves together with its value, so key 3, paired with
  // value 0, ends last with it.
  VORN::listquicksort(keys, values, 0, 2);
  EXPECT_EQ(keys[0], 1u);
  EXPECT_EQ(keys[1], 2u);
  EXPECT_EQ(keys[2], 3u);
  EXPECT_EQ(values[0], 1u);
  EXPECT_EQ(values[1], 2u);
  EXPECT_EQ(values[2], 0u);
}

TEST_F(ListTest, ArrayOutOfRangeUsesItsDummy) {
  VORN::array<double, 2> a;
  a[0] = 1;
  testing::internal::CaptureStdout();
  // For a fixed-size array, index 2 is out of range. The write goes to the array's dummy, which
  // then reads 0, and the shared report is printed once.
  a[2] = 5;
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "list index out of range\n");
  EXPECT_EQ(a[0], 1);
}

}  // namespace
