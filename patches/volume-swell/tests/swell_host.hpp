// The volume swell library loaded through the host, with every message it sends recorded.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "host/testing/recording_host.hpp"

namespace swelltest {

using VORN::sdbm;
using VORN::TAG_BANGIN;
using vorntest::Kind;
using vorntest::Sent;

// Parameter indices.
constexpr std::size_t LOOKAHEAD = 0;
constexpr std::size_t SENSE = 1;
constexpr std::size_t TIME = 2;
constexpr std::size_t SLOPE = 3;

struct Output {
  std::vector<double> out1, out2, out3;
};

class SwellHost : public vorntest::RecordingHost {
 public:
  // Loads, initializes and prepares the library.
  explicit SwellHost(double rate = 48000, std::size_t block = 128);

  double rate() const { return rate_; }
  // Milliseconds of `samples` at the host's rate.
  double ms(double samples) const { return samples * 1000.0 / rate_; }

  // Processes the stereo input (right defaults to left) and returns the three outputs.
  Output run(const std::vector<double>& left, const std::vector<double>& right = {});
  Output silence(std::size_t frames) { return run(std::vector<double>(frames, 0.0)); }

  std::size_t attacks() const { return find(Kind::Bang, sdbm("attack"), 0).size(); }

 private:
  double rate_;
};

// A 440 Hz sine of `amplitude` for `frames` samples at `rate`.
std::vector<double> tone(std::size_t frames, double rate, double amplitude = 0.5);

// Concatenation of signal pieces.
std::vector<double> join(std::initializer_list<std::vector<double>> pieces);

}  // namespace swelltest
