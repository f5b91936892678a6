// Sliding window over a stream of values: each value is appended, and once the store holds
// the window's count the oldest `count` values are handed on and the oldest is dropped.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace ops {

// CAPACITY bounds the window; the store lives inline and never allocates.
template <std::size_t CAPACITY>
struct SlidingWindow {
  static constexpr std::size_t MAX_COUNT = CAPACITY;

  std::array<double, CAPACITY> store{};  // oldest first
  std::size_t size = 0;

  void clear() { size = 0; }

  // Appends v; when `count` values (1..CAPACITY) are held, calls window(oldest count values)
  // and drops the oldest. Returns whether the window was handed on.
  template <class Window>
  bool push(double v, std::size_t count, Window&& window) {
    if (count < 1) count = 1;
    if (count > CAPACITY) count = CAPACITY;
    if (size == CAPACITY) drop_oldest();
    store[size++] = v;
    if (size < count) return false;
    window(std::span<const double>(store.data(), count));
    drop_oldest();
    return true;
  }

 private:
  void drop_oldest() {
    for (std::size_t i = 1; i < size; ++i) store[i - 1] = store[i];
    --size;
  }
};

}  // namespace ops
