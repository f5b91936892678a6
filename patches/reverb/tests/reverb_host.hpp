// The reverb library loaded through the host, with every message it sends recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace reverb_test {

using Kind = vornhost::OutMessage::Kind;
using VORN::sdbm;

// Parameter indices.
enum Param : std::size_t {
  DECAY, SIZE, DIFF, JITTER, DAMP, PITCH, WINDOW, DELAY, FEEDBACK, CHORUS, REVVOL, PITCHVOL,
  OCTVOL, OCTDAMP, MIX
};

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

struct Stereo {
  std::vector<double> left, right;
};

class ReverbHost {
 public:
  // Loads, initializes and prepares the library, then delivers the start-up events.
  explicit ReverbHost(double rate = 48000, std::size_t block = 128);

  vornhost::Host& host() { return *host_; }
  VORN::PatcherInterface& patcher() { return host_->patcher(); }
  double rate() const { return rate_; }

  // Sets parameters now (engine time) and delivers them.
  void set(std::size_t index, double value);
  // Processes the stereo input (right defaults to left).
  Stereo run(const std::vector<double>& left, const std::vector<double>& right = {});
  Stereo silence(std::size_t frames) { return run(std::vector<double>(frames, 0.0)); }

  // Recorded messages of a kind, or "valout" values of an object.
  std::vector<Sent> find(Kind kind) const;
  std::vector<double> valouts(const char* object) const;

  std::vector<Sent> sent;

 private:
  std::unique_ptr<vornhost::Host> host_;
  double rate_;
};

// A sine of `hz` and `amplitude` for `frames` samples at `rate`.
std::vector<double> sine(double hz, std::size_t frames, double rate, double amplitude = 0.5);

}  // namespace reverb_test
