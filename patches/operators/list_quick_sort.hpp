// In-place quicksort of a key list that applies every exchange to a companion value list.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "runtime/list.hpp"

namespace ops {

// Sorts keys[low..high] ascending (keys compared as doubles, Lomuto partition around the last
// key) and swaps values alongside. Equal keys keep their places; positions outside either
// list are not touched.
inline void list_quick_sort(std::span<uint64_t> keys, std::span<uint64_t> values, int64_t low,
                            int64_t high) {
  const auto size = static_cast<int64_t>(keys.size() < values.size() ? keys.size() : values.size());
  if (low < 0) low = 0;
  if (high >= size) high = size - 1;
  VORN::listquicksort(keys, values, low, high);
}

}  // namespace ops
