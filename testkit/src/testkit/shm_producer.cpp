// Shared-memory layers written the way a patch would publish them.
#include "testkit/shm_producer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace testkit {

namespace {

// Stores v least significant byte first, so the header reads the same on any host; for example,
// 128 becomes the bytes 80 00 00 00.
void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// The process id keeps names apart across processes, and the atomic counter keeps them apart
// across producers in one process, even with concurrent callers; for example, the third call in
// process 4242 with suffix "-x" gives "vorntest_4242_2-x".
std::string ShmProducer::unique_name(const std::string& suffix) {
  static std::atomic<unsigned> counter{0};
  return "vorntest_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + suffix;
}

ShmProducer::ShmProducer(std::string name, std::size_t size) : name_(std::move(name)) {
  // shm_open names take a leading slash; O_TRUNC empties an object already carrying this name, so
  // resize then extends it with zero bytes only; mode 0600 limits access to the owner.
  fd_ = ::shm_open(("/" + name_).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("shm_open " + name_ + ": " + std::strerror(errno));
  resize(size);
}

// Unlinking by name removes the object for new opens, while mappings readers already hold stay
// valid until they unmap.
ShmProducer::~ShmProducer() {
  ::close(fd_);
  ::shm_unlink(("/" + name_).c_str());
}

std::size_t ShmProducer::size() const {
  struct stat st {};
  ::fstat(fd_, &st);
  return std::size_t(st.st_size);
}

void ShmProducer::resize(std::size_t size) {
  if (::ftruncate(fd_, off_t(size)) != 0)
    throw std::runtime_error("ftruncate " + name_ + ": " + std::strerror(errno));
}

// pwrite at an absolute offset needs no mapping and leaves the descriptor's position alone; a
// short write counts as failure just like an error.
void ShmProducer::write(std::size_t offset, std::span<const uint8_t> bytes) {
  if (::pwrite(fd_, bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size()))
    throw std::runtime_error("pwrite " + name_);
}

// Layout: byte 0 ready flag, byte 1 format, bytes 4 to 19 width, height, x and y, the rest zero.
// Signed x and y go in as two's complement, so -1 becomes FF FF FF FF.
void ShmProducer::write_image(uint8_t format, uint32_t width, uint32_t height, int32_t x, int32_t y,
                              std::span<const uint8_t> pixels) {
  uint8_t header[32] = {};
  header[1] = format;
  put_le32(header + 4, width);
  put_le32(header + 8, height);
  put_le32(header + 12, uint32_t(x));
  put_le32(header + 16, uint32_t(y));
  write(0, header);
  write(sizeof header, pixels);
  const uint8_t ready = 1;
  // The header first goes out with the flag at 0 and the pixels follow; setting byte 0 to 1 only
  // afterwards means a reader that sees 1 finds the pixels already complete.
  write(0, {&ready, 1});
}

// Samples go in host byte order from offset 0, with no header.
void ShmProducer::write_floats(std::span<const float> samples) {
  write(0, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()),
                                    samples.size_bytes()));
}

void ShmProducer::write_doubles(std::span<const double> samples) {
  write(0, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()),
                                    samples.size_bytes()));
}

// A short read shrinks the result: 64 bytes asked at offset 32 of a 40-byte object yield 8 bytes;
// an error or a read past the end yields an empty vector.
std::vector<uint8_t> ShmProducer::read(std::size_t offset, std::size_t count) const {
  std::vector<uint8_t> bytes(count);
  const ssize_t got = ::pread(fd_, bytes.data(), count, off_t(offset));
  bytes.resize(got > 0 ? std::size_t(got) : 0);
  return bytes;
}

}  // namespace testkit
