// The volume swell library loaded through the host, with every message it sends recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace swelltest {

using Kind = vornhost::OutMessage::Kind;
using VORN::sdbm;

// Parameter indices.
constexpr std::size_t LOOKAHEAD = 0;
constexpr std::size_t SENSE = 1;
constexpr std::size_t TIME = 2;
constexpr std::size_t SLOPE = 3;

// One recorded message (lists copied out of the call).
struct Sent {
  Kind kind;
  double time;
  std::uint32_t tag;
  std::uint32_t object;
  double value;
  std::int64_t index;
  std::vector<double> list;
};

struct Output {
  std::vector<double> out1, out2, out3;
};

class SwellHost {
 public:
  // Loads, initializes and prepares the library.
  explicit SwellHost(double rate = 48000, std::size_t block = 128);

  vornhost::Host& host() { return *host_; }
  VORN::PatcherInterface& patcher() { return host_->patcher(); }
  double rate() const { return rate_; }
  // Milliseconds of `samples` at the host's rate.
  double ms(double samples) const { return samples * 1000.0 / rate_; }

  // Processes the stereo input (right defaults to left) and returns the three outputs.
  Output run(const std::vector<double>& left, const std::vector<double>& right = {});
  Output silence(std::size_t frames) { return run(std::vector<double>(frames, 0.0)); }

  // Recorded messages of a kind, tag and object.
  std::vector<Sent> find(Kind kind, std::uint32_t tag, std::uint32_t object) const;
  std::size_t attacks() const { return find(Kind::Bang, sdbm("attack"), 0).size(); }

  std::vector<Sent> sent;

 private:
  std::unique_ptr<vornhost::Host> host_;
  double rate_;
};

// A 440 Hz sine of `amplitude` for `frames` samples at `rate`.
std::vector<double> tone(std::size_t frames, double rate, double amplitude = 0.5);

// Concatenation of signal pieces.
std::vector<double> join(std::initializer_list<std::vector<double>> pieces);

}  // namespace swelltest
