/*
 * These tests check that list_quick_sort orders the keys ascending between two inclusive positions
 * and moves each value together with its key. With values starting as 0, 1, 2…, they end up as the
 * original positions listed in sorted-key order. An upper position past the end of the lists is
 * expected to act like the last position.
 */
#include "operators/list_quick_sort.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ListQuickSort, SortsKeysAndCarriesTheValues) {
  std::vector<uint64_t> keys{3, 1, 2};
  std::vector<uint64_t> values{0, 1, 2};
  ops::list_quick_sort(keys, values, 0, 2);
  EXPECT_EQ(keys, (std::vector<uint64_t>{1, 2, 3}));
  // Key 3 started at position 0, so its value 0 moves to the end.
  EXPECT_EQ(values, (std::vector<uint64_t>{1, 2, 0}));
}

TEST(ListQuickSort, KeepsASortedParameterOrder) {
  std::vector<uint64_t> keys{1, 2, 3, 4};
  std::vector<uint64_t> values{0, 1, 2, 3};
  ops::list_quick_sort(keys, values, 0, 3);
  EXPECT_EQ(values, (std::vector<uint64_t>{0, 1, 2, 3}));
}

TEST(ListQuickSort, IgnoresPositionsOutsideTheLists) {
  std::vector<uint64_t> keys{2, 1};
  std::vector<uint64_t> values{0, 1};
  // With 9 given for two elements, both elements are still sorted.
  ops::list_quick_sort(keys, values, 0, 9);
  EXPECT_EQ(values, (std::vector<uint64_t>{1, 0}));
}

}  // namespace
