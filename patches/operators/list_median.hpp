// Median of a list of doubles: sorted ascending (a copy), the middle element for an odd
// count and the mean of the two middle elements for an even count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace ops {

// Sorts values ascending in place: Lomuto partition around the last element, the left part
// recursively and the right part by iteration. Comparisons are `<=`, so NaNs cannot break it.
inline void sort_ascending(std::span<double> values) {
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(values.size()) - 1;
  while (low < high) {
    const double pivot = values[high];
    std::ptrdiff_t i = low - 1;
    for (std::ptrdiff_t j = low; j < high; ++j) {
      if (values[j] <= pivot) std::swap(values[++i], values[j]);
    }
    std::swap(values[i + 1], values[high]);
    sort_ascending(values.subspan(low, i + 1 - low));
    low = i + 2;
  }
}

// The median of `list`, sorted in `scratch` (at least as long as `list`). 0 for an empty list.
inline double list_median(std::span<const double> list, std::span<double> scratch) {
  const std::size_t n = list.size();
  if (n == 0 || scratch.size() < n) return 0;
  std::copy(list.begin(), list.end(), scratch.begin());
  const std::span<double> sorted = scratch.first(n);
  sort_ascending(sorted);
  if (n % 2 == 1) return sorted[n / 2];
  return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace ops
