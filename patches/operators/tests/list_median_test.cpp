// Tests of the list median.
#include "operators/list_median.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Each case pairs a list with its expected median. An odd count gives the middle value after
// sorting, and an even count gives the mean of the two middle values: {4, 1, 3, 2} sorts to 1, 2,
// 3, 4 and gives (2 + 3) / 2 = 2.5. An empty list is expected to give 0.
TEST(ListMedian, MiddleOrMeanOfTheTwoMiddleValues) {
  struct Case {
    std::vector<double> list;
    double median;
  };
  const Case cases[] = {
      {{7}, 7},
      {{3, 1, 2}, 2},
      {{4, 1, 3, 2}, 2.5},
      {{5, 5, 1, 5}, 5},
      {{440, 441, 439, 1000, 20}, 440},
      {{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.size());
    // Eight scratch slots are more than the longest case needs, which is five.
    std::array<double, 8> scratch{};
    EXPECT_EQ(ops::list_median(c.list, scratch), c.median);
  }
}

TEST(ListMedian, LeavesTheListUnsorted) {
  const std::vector<double> list{3, 1, 2};
  std::array<double, 3> scratch{};
  ops::list_median(list, scratch);
  EXPECT_EQ(list, (std::vector<double>{3, 1, 2}));
}

TEST(SortAscending, SortsLargeAndEqualRunsAndSurvivesNaN) {
  std::vector<double> v(200, 1.0);
  // Every third position from 0 gets 200 - i, falling from 200 down to 2 at i = 198, and the rest
  // stay 1.0, so distinct descending values are mixed with long runs of equal ones.
  for (int i = 0; i < 200; i += 3) v[i] = 200 - i;
  ops::sort_ascending(v);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i - 1], v[i]);
  std::vector<double> with_nan{3, std::nan(""), 1, 2};
  ops::sort_ascending(with_nan);  // order is unspecified, but it ends
  SUCCEED();
}

}  // namespace
