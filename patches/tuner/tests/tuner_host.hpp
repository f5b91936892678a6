// Test fixture: the tuner library loaded through the stand-in runner, with every message and
// log line it sends recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/recording_host.hpp"

namespace tuner_test {

using vorntest::Kind;
using vorntest::Sent;

constexpr VORN::MessageTag tag(std::string_view text) {
  return VORN::sdbm(text);
}

struct Logged {
  VORN::LogLevel level;
  std::string text;
};

inline std::vector<double> sine(double hz, double amplitude, double sample_rate, std::size_t n,
                                std::size_t offset = 0) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = amplitude * std::sin(2 * std::numbers::pi * hz * double(i + offset) / sample_rate);
  return x;
}

class TunerHost : public vorntest::RecordingHost {
 public:
  // Without a log sink the library keeps its built-in logger (standard output).
  explicit TunerHost(double sample_rate = 48000, std::size_t max_block = 128, bool log_sink = true)
      : RecordingHost(TUNER_LIBRARY) {
    if (log_sink) {
      host().set_log_sink([this](VORN::LogLevel level, const char* text) {
        logged.push_back({level, text});
      });
    }
    host().start(sample_rate, max_block);
  }

  // Delivers the start-up parameter bangs.
  void settle() { host().deliver_events(host().now_ms() + 1e-9); }

  // Runs left/right through the patch in calls of `block` frames; returns the outputs.
  std::vector<std::vector<double>> run(const std::vector<double>& left,
                                       const std::vector<double>& right, std::size_t block) {
    std::vector<std::vector<double>> out(2, std::vector<double>(left.size()));
    for (std::size_t done = 0; done < left.size(); done += block) {
      const std::size_t n = std::min(block, left.size() - done);
      const double* ins[] = {left.data() + done, right.data() + done};
      double* outs[] = {out[0].data() + done, out[1].data() + done};
      host().process(ins, 2, outs, 2, n);
    }
    return out;
  }

  // Silence on both inputs for n frames.
  void run_silence(std::size_t n, std::size_t block) {
    const std::vector<double> zero(n, 0.0);
    run(zero, zero, block);
  }

  void number(std::string_view t, std::string_view object, double value) {
    host().send_number(tag(t), tag(object), value, host().now_ms());
    settle();
  }

  // Values of the messages with that tag and object id, in order.
  using RecordingHost::values;
  std::vector<double> values(std::string_view t, std::string_view object = {}) const {
    return values(tag(t), object.empty() ? 0 : tag(object));
  }
  std::vector<double> valouts(std::string_view object) const { return values("valout", object); }
  std::vector<double> outport(std::string_view name) const { return values(name); }

  // The outport messages ("pitch", "cents", "velocity") as "name value", in order.
  std::vector<std::string> outports() const {
    std::vector<std::string> v;
    for (const Sent& s : sent) {
      if (s.kind != Kind::Number || s.object != 0) continue;
      for (const char* name : {"pitch", "cents", "velocity"})
        if (s.tag == tag(name)) v.push_back(std::string(name) + " " + format(s.value));
    }
    return v;
  }

  static std::string format(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }

  std::vector<Logged> logged;
};

}  // namespace tuner_test
