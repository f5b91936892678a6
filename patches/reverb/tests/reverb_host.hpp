// The reverb library loaded through the host, with every message it sends recorded.
#pragma once

#include <cstddef>
#include <vector>

#include "host/testing/recording_host.hpp"

namespace reverb_test {

using VORN::sdbm;
using vorntest::Kind;
using vorntest::Sent;

// Parameter indices.
enum Param : std::size_t {
  DECAY,
  SIZE,
  DIFF,
  JITTER,
  DAMP,
  PITCH,
  WINDOW,
  DELAY,
  FEEDBACK,
  CHORUS,
  REVVOL,
  PITCHVOL,
  OCTVOL,
  OCTDAMP,
  MIX
};

struct Stereo {
  std::vector<double> left, right;
};

class ReverbHost : public vorntest::RecordingHost {
 public:
  // Loads, initializes and prepares the library, then delivers the start-up events.
  explicit ReverbHost(double rate = 48000, std::size_t block = 128);

  double rate() const { return rate_; }

  // Sets parameters now (engine time) and delivers them.
  void set(std::size_t index, double value);
  // Processes the stereo input (right defaults to left).
  Stereo run(const std::vector<double>& left, const std::vector<double>& right = {});
  Stereo silence(std::size_t frames) { return run(std::vector<double>(frames, 0.0)); }

  // "valout" values of an object.
  std::vector<double> valouts(const char* object) const {
    return values(sdbm("valout"), sdbm(object));
  }

 private:
  double rate_;
};

// A sine of `hz` and `amplitude` for `frames` samples at `rate`.
std::vector<double> sine(double hz, std::size_t frames, double rate, double amplitude = 0.5);

}  // namespace reverb_test
