// The synth voice library loaded through the host, with every message it sends recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/testing/recording_host.hpp"

namespace synthtest {

using VORN::sdbm;
using vorntest::Kind;
using vorntest::Sent;

class VoiceHost : public vorntest::RecordingHost {
 public:
  // Loads, initializes and prepares the library.
  explicit VoiceHost(double rate = 48000, std::size_t block = 128);

  double rate() const { return rate_; }
  double ms(double samples) const { return samples * 1000.0 / rate_; }
  // The host's clock (ms) and position (samples).
  double now() const { return host().now_ms(); }

  // MIDI at time ms (running status and several messages allowed).
  void midi(double time_ms, std::initializer_list<int> bytes);
  void note_on(int note, double time_ms, int velocity = 100, int channel = 1) {
    midi(time_ms, {0x8F + channel, note, velocity});
  }
  void note_off(int note, double time_ms, int channel = 1) {
    midi(time_ms, {0x7F + channel, note, 0});
  }
  void set(const char* id, double value, double time_ms);
  double value(const char* id);

  // The next frames of output.
  std::vector<double> run(std::size_t frames);

  // Recorded messages of a kind (and, for numbers, of an outport).
  std::vector<Sent> find(Kind kind, std::uint32_t tag = 0) const;
  std::vector<double> reports(const char* outport) const;

 private:
  double rate_;
};

// Frequency of a periodic signal from its rising zero crossings (linear interpolation).
double frequency_of(const std::vector<double>& x, double rate);
// The largest magnitude of a run (NaN counts as infinite).
double peak(const std::vector<double>& x);
// Cents between two frequencies.
double cents(double f, double reference);

}  // namespace synthtest
