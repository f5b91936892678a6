// The short report of a render: the library's parameters, what it sent on its outports, its
// log lines and how loud each output channel came out (the full trace is in report.hpp).
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/audio_file.hpp"
#include "host/host.hpp"

namespace vornhost {

// Peak and RMS of one channel over its finite samples, and how many samples were not finite.
struct ChannelLevel {
  double peak_dbfs = 0;  // -inf for silence
  double rms_dbfs = 0;
  std::size_t non_finite = 0;
};
ChannelLevel measure_level(const std::vector<double>& samples);

class Summary {
 public:
  // A number on an outport is listed only once it has held for settle_ms (0: every change), so
  // a value that settles after a few jittery reports shows as its settled value. With names
  // given, only those outports are listed.
  Summary(Host& host, double settle_ms, const std::vector<std::string>& only = {});

  // Feed every message and log line of the render; only outport messages and logs are kept.
  void add(const OutMessage& message);
  void add_log(VORN::LogLevel level, const char* text, double time_ms);

  // Writes the report once the render has ended at end_ms.
  void write(std::ostream& out, const Audio& output, double end_ms);

 private:
  // The last number listed on one outport and how often it came again since (within 1e-9).
  struct Held {
    double time = 0, value = 0;
    std::uint64_t repeats = 0;
  };
  struct Line {
    double time;
    std::string text;
  };

  void settle(VORN::MessageTag tag, const Held& held, double until_ms);
  void write_parameters(std::ostream& out) const;

  Host& host_;
  double settle_ms_;
  std::vector<VORN::MessageTag> outports_;
  std::map<VORN::MessageTag, Held> held_;
  std::vector<Line> lines_;
  std::uint64_t unsettled_ = 0;  // numbers that changed again within settle_ms
};

}  // namespace vornhost
