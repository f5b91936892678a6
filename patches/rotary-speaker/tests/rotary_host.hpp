// Test fixture: the rotary speaker library on the shared recording host, with helpers to
// play stereo signals through it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/recording_host.hpp"

namespace rotary_test {

using vorntest::Kind;
using vorntest::Sent;
using Signal = std::vector<double>;

constexpr VORN::MessageTag tag(std::string_view text) {
  return VORN::sdbm(text);
}

constexpr double RATE = 48000;

// Parameter indices.
enum Param : std::size_t {
  RATE_PCT,
  RATEHIGH,
  RATELOW,
  PANHIGH,
  PANLOW,
  DRIVEHIGH,
  DRIVELOW,
  FLANGING,
  PHASING,
  BALANCE,
  XOVER,
  COLOR,
  MIX
};

inline Signal sine(double hz, std::size_t n, double amplitude = 0.5) {
  Signal x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / RATE);
  return x;
}

// Amplitude of a settled sine: RMS of the second half times sqrt(2).
inline double amplitude(const Signal& y) {
  double sum = 0;
  const std::size_t from = y.size() / 2;
  for (std::size_t i = from; i < y.size(); ++i) sum += y[i] * y[i];
  return std::sqrt(2 * sum / double(y.size() - from));
}

inline double db(double ratio) {
  return 20 * std::log10(ratio);
}

class RotaryHost : public vorntest::RecordingHost {
 public:
  explicit RotaryHost(double sample_rate = RATE, std::size_t max_block = 128)
      : RecordingHost(ROTARY_LIBRARY) {
    host().set_log_sink([](VORN::LogLevel, const char*) {});
    host().start(sample_rate, max_block);
  }

  // Delivers what is due now (the start-up bangs and clock events among them).
  void settle() { host().deliver_events(host().now_ms() + 1e-9); }

  void set(std::size_t index, double value) {
    host().set_parameter(index, value, host().now_ms());
    settle();
  }
  void number(std::string_view t, std::string_view object, double value) {
    host().send_number(tag(t), tag(object), value, host().now_ms());
    settle();
  }
  void bang(std::string_view t, std::string_view object = {}, double at_ms = -1) {
    host().send_bang(tag(t), object.empty() ? 0 : tag(object), at_ms < 0 ? host().now_ms() : at_ms);
  }
  void midi(std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> b(bytes);
    host().send_midi(host().now_ms(), b.data(), b.size());
    settle();
  }
  // Silence until the engine's clock reaches ms (events due on the way are delivered).
  void run_until(double ms) {
    const auto n = std::size_t(std::llround((ms - host().now_ms()) * RATE / 1000));
    if (n > 0) run(Signal(n, 0.0), Signal(n, 0.0));
    settle();
  }
  std::vector<VORN::MessageTag> bangouts() const {
    std::vector<VORN::MessageTag> v;
    for (const Sent& s : of(Kind::Bang, "bangout")) v.push_back(s.object);
    return v;
  }

  // left/right (and the external phase) through the patch in calls of `block` frames.
  std::vector<Signal> run(const Signal& left, const Signal& right, std::size_t block = 128,
                          const Signal* external_phase = nullptr) {
    std::vector<Signal> out(2, Signal(left.size()));
    const Signal silence(left.size(), 0.0);
    const Signal& phase = external_phase ? *external_phase : silence;
    for (std::size_t done = 0; done < left.size(); done += block) {
      const std::size_t n = std::min(block, left.size() - done);
      const double* ins[] = {left.data() + done, right.data() + done, phase.data() + done};
      double* outs[] = {out[0].data() + done, out[1].data() + done};
      host().process(ins, 3, outs, 2, n);
    }
    return out;
  }
  Signal run_mono(const Signal& x) { return run(x, x)[0]; }

  std::vector<Sent> of(Kind kind, std::string_view t = {}) const {
    std::vector<Sent> v;
    for (const Sent& s : sent)
      if (s.kind == kind && (t.empty() || s.tag == tag(t))) v.push_back(s);
    return v;
  }
  std::vector<double> valouts(std::string_view object) const {
    return values(tag("valout"), tag(object));
  }
};

}  // namespace rotary_test
