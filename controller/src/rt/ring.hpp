// Fixed-capacity single-producer single-consumer ring for real-time threads: no locks, no
// allocation after construction. One thread pushes, one other thread peeks and pops.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace rt {

template <typename T, std::size_t Capacity>
class Ring {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

 public:
  // Producer side. False when the ring is full (the value is not stored).
  bool push(const T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[head & (Capacity - 1)] = value;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest value without removing it, so it can leave the ring only once
  // it has been delivered.
  const T* front() const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[tail & (Capacity - 1)];
  }
  // The i-th oldest value (0: the front), nullptr when fewer are waiting.
  const T* at(std::size_t i) const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (i >= head_.load(std::memory_order_acquire) - tail) return nullptr;
    return &slots_[(tail + i) & (Capacity - 1)];
  }
  void drop_front() {
    tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  std::optional<T> pop() {
    const T* value = front();
    if (!value) return std::nullopt;
    T copy = *value;
    drop_front();
    return copy;
  }

  std::size_t size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }
  bool empty() const { return size() == 0; }
  static constexpr std::size_t capacity() { return Capacity; }

 private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace rt
