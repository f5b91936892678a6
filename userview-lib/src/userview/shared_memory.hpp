// A POSIX shared-memory object that a producer writes, opened by name and read with positional
// reads bounded by its current size: a producer may shrink it at any moment, and a read then
// stops at the new end instead of faulting as a mapping would.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace userview {

class SharedMemory {
 public:
  // A name is one path component of printable ASCII, with or without a leading "/" ("." and
  // ".." are not names).
  static bool valid_name(std::string_view name);
  // Opens an existing object for reading and writing; none for an invalid name or an error.
  static std::optional<SharedMemory> open(std::string_view name);

  SharedMemory(SharedMemory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  // A second handle on the same object, for use on another thread; none on an error.
  std::optional<SharedMemory> duplicate() const;
  // The object's current length in bytes; none when it cannot be asked.
  std::optional<uint64_t> size() const;
  // Reads up to out.size() bytes from offset; returns how many it got (fewer at the end).
  std::size_t read(uint64_t offset, std::span<uint8_t> out) const;
  // Writes bytes at offset; false when not all of them were written.
  bool write(uint64_t offset, std::span<const uint8_t> bytes) const;

 private:
  explicit SharedMemory(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace userview
