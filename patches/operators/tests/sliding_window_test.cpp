// Tests of the sliding window.
#include "operators/sliding_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pushes the values 1 to `values` with the given count and copies out each window handed to the
// callback, in order.
std::vector<std::vector<double>> feed(ops::SlidingWindow<20>& w, int values, std::size_t count) {
  std::vector<std::vector<double>> windows;
  for (int i = 1; i <= values; ++i) {
    w.push(i, count, [&](std::span<const double> s) { windows.emplace_back(s.begin(), s.end()); });
  }
  return windows;
}

// With a count of 1, each push hands on a one-value window and nothing stays held.
TEST(SlidingWindow, CountOfOneHandsOnEveryValue) {
  ops::SlidingWindow<20> w;
  const auto windows = feed(w, 3, 1);
  EXPECT_EQ(windows, (std::vector<std::vector<double>>{{1}, {2}, {3}}));
  EXPECT_EQ(w.size, 0u);
}

// With a count of 10, twelve pushes give windows ending at 10, 11 and 12: the first holds 1..10,
// the third 3..12.
TEST(SlidingWindow, FirstWindowComesWithTheCountthValue) {
  ops::SlidingWindow<20> w;
  const auto windows = feed(w, 12, 10);
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].front(), 1);
  EXPECT_EQ(windows[0].back(), 10);
  EXPECT_EQ(windows[2].front(), 3);
  EXPECT_EQ(windows[2].back(), 12);
}

// A count of 1000 is cut to the capacity of 20, so 25 pushes give 25 - 20 + 1 = 6 windows, the
// first of 20 values.
TEST(SlidingWindow, CountIsLimitedToTheCapacity) {
  ops::SlidingWindow<20> w;
  const auto windows = feed(w, 25, 1000);
  ASSERT_EQ(windows.size(), 6u);
  EXPECT_EQ(windows[0].size(), 20u);
  EXPECT_EQ(windows[5].back(), 25);
}

// After clear, two pushes with a count of 3 fill only two places, so no window comes.
TEST(SlidingWindow, ClearStartsAFreshWindow) {
  ops::SlidingWindow<20> w;
  feed(w, 2, 3);
  w.clear();
  EXPECT_TRUE(feed(w, 2, 3).empty());
}

}  // namespace
