// A producer of user-view layers, as patch code in the runner would be: creates a POSIX
// shared-memory object of its own, writes images (header and pixels) and waveforms into it,
// changes its length, and removes it when destroyed. Tests and the stand-in runner use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testkit {

class ShmProducer {
 public:
  // A name no other process uses, with suffix appended (e.g. "-f32-1024-2" for a waveform).
  static std::string unique_name(const std::string& suffix = "");

  // Creates (or truncates) the object with that many zero bytes.
  ShmProducer(std::string name, std::size_t size);
  ~ShmProducer();
  ShmProducer(const ShmProducer&) = delete;
  ShmProducer& operator=(const ShmProducer&) = delete;

  const std::string& name() const { return name_; }
  std::size_t size() const;
  void resize(std::size_t size);

  // A 32-byte header (flag 1 written last, format, width, height, x, y) and the pixels after it.
  void write_image(uint8_t format, uint32_t width, uint32_t height, int32_t x, int32_t y,
                   std::span<const uint8_t> pixels);
  void write(std::size_t offset, std::span<const uint8_t> bytes);
  void write_floats(std::span<const float> samples);
  void write_doubles(std::span<const double> samples);
  std::vector<uint8_t> read(std::size_t offset, std::size_t count) const;

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace testkit
