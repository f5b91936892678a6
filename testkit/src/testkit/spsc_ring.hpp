// A fixed single-producer single-consumer ring for the stand-ins' JACK callbacks.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace testkit {

template <typename T>
class SpscRing {
 public:
  explicit SpscRing(std::size_t capacity) : slots_(new T[capacity]), capacity_(capacity) {}

  // Producer: the slot to fill, or nullptr when full; publish() makes it visible.
  T* slot() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == capacity_) return nullptr;
    return &slots_[head % capacity_];
  }
  void publish() {
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  // Consumer: the oldest value or nullptr; pop() removes it.
  const T* front() const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[tail % capacity_];
  }
  void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  std::unique_ptr<T[]> slots_;
  std::size_t capacity_;
  std::atomic<std::size_t> head_{0}, tail_{0};
};

}  // namespace testkit
