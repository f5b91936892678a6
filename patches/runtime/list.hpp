// The runtime's growable list (payload of list messages, message boxes, ramp segments, index
// lists) and its fixed-size array. Reads past the end yield 0 after a one-time report.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "runtime/platform.hpp"
#include "runtime/types.hpp"

namespace VORN {

// List of T keeping its first N elements inline (N is 0 or 1). The layout of
// listbase<double, 0> crosses the library boundary: length (count, owner), values, one inline
// slot, allocated, dummy.
template <typename T, std::size_t N = 0>
class listbase {
  static_assert(N <= 1, "at most one inline element");
  static_assert(std::is_trivially_copyable_v<T>, "elements are plain numbers");

 public:
  // The element count; assigning to it resizes its owner's storage when needed.
  class ListLengthWrapper {
   public:
    explicit ListLengthWrapper(listbase* owner) : owner_(owner) {}
    ListLengthWrapper(const ListLengthWrapper&) = delete;
    operator std::size_t() const { return value_; }
    ListLengthWrapper& operator=(std::size_t n) {
      owner_->setLength(n);
      return *this;
    }
    ListLengthWrapper& operator=(const ListLengthWrapper& other) { return *this = other.value_; }

   private:
    template <typename, std::size_t>
    friend class listbase;
    std::size_t value_ = 0;
    listbase* owner_;
  };

  ListLengthWrapper length{this};

  listbase() = default;

  // One to nine numbers, in order.
  template <typename... Args, std::enable_if_t<(sizeof...(Args) >= 1 && sizeof...(Args) <= 9 &&
                                                (std::is_arithmetic_v<Args> && ...)),
                                               int> = 0>
  explicit listbase(Args... args) {
    const T items[] = {static_cast<T>(args)...};
    allocate(0, sizeof...(Args), false);
    for (T v : items) push(v);
  }

  listbase(const listbase& other) { copyFrom(other); }
  template <std::size_t M, std::enable_if_t<M != N, int> = 0>
  listbase(const listbase<T, M>& other) {
    copyFrom(other);
  }
  // Takes the storage of a temporary (results of splice and concat).
  listbase(listbase&& other) noexcept : values(other.values), allocated(other.allocated), dummy(0) {
    length.value_ = other.length.value_;
    inlineValues[0] = other.inlineValues[0];
    other.values = nullptr;
    other.allocated = 0;
    other.length.value_ = 0;
  }

  listbase& operator=(const listbase& other) {
    if (this != &other) assignFrom(other);
    return *this;
  }
  template <std::size_t M, std::enable_if_t<M != N, int> = 0>
  listbase& operator=(const listbase<T, M>& other) {
    assignFrom(other);
    return *this;
  }

  ~listbase() { std::free(values); }

  // Element i, or (past the end) the zeroed dummy after the one-time report; writes to the
  // dummy are lost.
  T& operator[](std::size_t i) {
    if (i < length.value_) return slot(i);
    Platform::reportListError("list index out of range");
    dummy = 0;
    return dummy;
  }
  T operator[](std::size_t i) const {
    if (i < length.value_) return slot(i);
    Platform::reportListError("list index out of range");
    return 0;
  }

  void push(T v) {
    ensureCapacity(length.value_ + 1);
    if (length.value_ + 1 > capacity()) return;  // out of memory: the value is dropped
    slot(length.value_) = v;
    ++length.value_;
  }

  // Inserts v before element 0.
  void unshift(T v) {
    ensureCapacity(length.value_ + 1);
    if (length.value_ + 1 > capacity()) return;
    for (std::size_t i = length.value_; i > 0; --i) slot(i) = slot(i - 1);
    slot(0) = v;
    ++length.value_;
  }

  // Removes and returns element 0; an empty list reports once and gives 0.
  T shift() {
    if (length.value_ == 0) {
      Platform::reportListError("cannot shift out of empty list");
      return 0;
    }
    T first = slot(0);
    for (std::size_t i = 1; i < length.value_; ++i) slot(i - 1) = slot(i);
    --length.value_;
    return first;
  }

  // A new list: this list's elements followed by other's.
  listbase concat(const listbase& other) const {
    listbase result(*this);
    const std::size_t total = length.value_ + other.length.value_;
    if (total > result.capacity()) result.allocate(length.value_, total, true);
    for (std::size_t i = 0; i < other.length.value_; ++i) result.push(other.slot(i));
    return result;
  }

  // Takes out up to deleteCount elements from start (negative counts from the end) and returns
  // them; storage is never released.
  listbase splice(Int start, Int deleteCount) {
    listbase result;
    const Int len = Int(length.value_);
    if (start < 0) start = start + len < 0 ? 0 : start + len;
    if (start >= len) return result;
    if (deleteCount > len - start) deleteCount = len - start;
    if (deleteCount <= 0) return result;
    result.allocate(0, std::size_t(deleteCount), false);
    for (Int i = start; i < start + deleteCount; ++i) result.push(slot(std::size_t(i)));
    for (Int i = start + deleteCount; i < len; ++i)
      slot(std::size_t(i - deleteCount)) = slot(std::size_t(i));
    length = std::size_t(len - deleteCount);
    return result;
  }

  // New zeroed storage for newLength elements, capacity (newLength & ~7) + 8; keeps the first
  // oldLength elements when keep is set. Callers call it only when the capacity is too small.
  void allocate(std::size_t oldLength, std::size_t newLength, bool keep) {
    const std::size_t heapNeeded = newLength > N ? newLength - N : 0;
    const std::size_t heapOld = oldLength > N ? oldLength - N : 0;
    const std::size_t cap = (heapNeeded & ~std::size_t(7)) + 8;
    T* fresh = static_cast<T*>(std::calloc(cap, sizeof(T)));
    if (!fresh) return;  // keep the old storage; the caller sees the capacity unchanged
    if (keep && values) {
      const std::size_t n = heapOld < allocated ? heapOld : allocated;
      std::memcpy(fresh, values, n * sizeof(T));
    }
    std::free(values);
    values = fresh;
    allocated = cap;
  }

  // Elements the list can hold without growing (inline slot included).
  std::size_t capacity() const { return allocated + N; }

 private:
  template <typename, std::size_t>
  friend class listbase;

  T& slot(std::size_t i) {
    if constexpr (N == 1) {
      if (i == 0) return inlineValues[0];
    }
    return values[i - N];
  }
  const T& slot(std::size_t i) const { return const_cast<listbase*>(this)->slot(i); }

  void ensureCapacity(std::size_t n) {
    if (n > capacity()) allocate(length.value_, n, true);
  }

  void setLength(std::size_t n) {
    ensureCapacity(n);
    length.value_ = n <= capacity() ? n : capacity();
  }

  template <std::size_t M>
  void copyFrom(const listbase<T, M>& other) {
    const std::size_t n = other.length.value_;
    if (n > 0) allocate(0, n, false);
    const std::size_t kept = n <= capacity() ? n : capacity();
    for (std::size_t i = 0; i < kept; ++i) slot(i) = other.slot(i);
    length.value_ = kept;
  }

  template <std::size_t M>
  void assignFrom(const listbase<T, M>& other) {
    length = std::size_t(other.length.value_);
    for (std::size_t i = 0; i < length.value_; ++i) slot(i) = other.slot(i);
  }

 public:
  // Heap storage (with N = 1 it holds elements 1, 2, ...), then the inline slot (one is
  // reserved even when N is 0), the heap capacity in elements and the out-of-range element.
  T* values = nullptr;
  T inlineValues[N == 0 ? 1 : N] = {};
  std::size_t allocated = 0;
  T dummy = 0;
};

using list = listbase<number, 0>;
using indexlist = listbase<UInt, 0>;

static_assert(sizeof(void*) != 8 ||
                  (sizeof(list) == 48 && offsetof(list, values) == 16 &&
                   offsetof(list, allocated) == 32 && offsetof(list, dummy) == 40),
              "list messages must keep the runner's layout");

// Fixed array of N elements with the list's out-of-range behaviour.
template <typename T, std::size_t N>
class array {
 public:
  T& operator[](std::size_t i) {
    if (i < N) return values_[i];
    Platform::reportListError("list index out of range");
    dummy_ = T{};
    return dummy_;
  }
  const T& operator[](std::size_t i) const { return const_cast<array*>(this)->operator[](i); }
  static constexpr std::size_t size() { return N; }

 private:
  T values_[N] = {};
  T dummy_{};
};

// Sorts keys[low..high] ascending (compared as doubles) and applies every swap to values too
// (Lomuto partition, last element as pivot). Used for the parameter start-up order.
template <typename L>
void listquicksort(L& keys, L& values, Int low, Int high) {
  while (low < high) {
    const double pivot = double(keys[std::size_t(high)]);
    Int i = low - 1;
    for (Int j = low; j < high; ++j) {
      if (double(keys[std::size_t(j)]) <= pivot) {
        ++i;
        std::swap(keys[std::size_t(i)], keys[std::size_t(j)]);
        std::swap(values[std::size_t(i)], values[std::size_t(j)]);
      }
    }
    std::swap(keys[std::size_t(i + 1)], keys[std::size_t(high)]);
    std::swap(values[std::size_t(i + 1)], values[std::size_t(high)]);
    listquicksort(keys, values, low, i);
    low = i + 2;
  }
}

}  // namespace VORN
