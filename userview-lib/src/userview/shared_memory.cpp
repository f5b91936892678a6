// Bounded reads of shared-memory objects.
#include "userview/shared_memory.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace userview {

// Only one leading "/" is dropped before the checks, so "//x" fails on the '/' it leaves; the
// NAME_MAX limit applies to the part after it.
bool SharedMemory::valid_name(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name.empty() || name.size() > NAME_MAX || name == "." || name == "..") return false;
  for (char c : name)
    if (c < 0x20 || c > 0x7E || c == '/') return false;
  return true;
}

std::optional<SharedMemory> SharedMemory::open(std::string_view name) {
  if (!valid_name(name)) return std::nullopt;
  // shm_open takes names with a leading "/", so one is added when missing; valid_name has already
  // rejected an empty name, so front() always has a character to look at.
  const std::string path = name.front() == '/' ? std::string(name) : "/" + std::string(name);
  const int fd = ::shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  return SharedMemory(fd);
}

// The current descriptor is closed before the other's is taken, and the moved-from object keeps -1
// so its destructor closes nothing.
SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SharedMemory::~SharedMemory() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<SharedMemory> SharedMemory::duplicate() const {
  // The new descriptor shares the open object; read and write use pread and pwrite, which ignore
  // the shared file offset, so two threads do not disturb each other's position.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  return SharedMemory(fd);
}

std::optional<uint64_t> SharedMemory::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < 0) return std::nullopt;
  return uint64_t(st.st_size);
}

std::size_t SharedMemory::read(uint64_t offset, std::span<uint8_t> out) const {
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, off_t(offset + got));
    // An interrupted call is retried; 0 (the object ends here, perhaps after shrinking) or any
    // other error stops with the count so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  return got;
}

bool SharedMemory::write(uint64_t offset, std::span<const uint8_t> bytes) const {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + put, bytes.size() - put, off_t(offset + put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += std::size_t(n);
  }
  return true;
}

}  // namespace userview
