// The synth voice library loaded through the host, with every message it sends recorded.
#include "voice_host.hpp"

#include <cmath>

namespace synthtest {

// Loads the library through the recording base, then starts the host at this rate and block size.
// rate_ is kept for the ms() conversions.
VoiceHost::VoiceHost(double rate, std::size_t block)
    : RecordingHost(SYNTH_VOICE_LIBRARY), rate_(rate) {
  host().start(rate, block);
}

void VoiceHost::midi(double time_ms, std::initializer_list<int> bytes) {
  // Each byte is narrowed to 8 bits, so the caller gives raw MIDI bytes 0 to 255.
  std::vector<std::uint8_t> data;
  for (int b : bytes) data.push_back(std::uint8_t(b));
  host().send_midi(time_ms, data.data(), data.size());
}

void VoiceHost::set(const char* id, double value, double time_ms) {
  // The id must name a parameter: the index returned by the host is dereferenced without a check.
  host().set_parameter(*host().parameter_index(id), value, time_ms);
}

double VoiceHost::value(const char* id) {
  return patcher().getParameterValue(*host().parameter_index(id));
}

std::vector<double> VoiceHost::run(std::size_t frames) {
  std::vector<double> out(frames);
  double* outs[] = {out.data()};
  // There are no inputs and one mono output, and each call advances the host's clock by frames
  // samples.
  host().process(nullptr, 0, outs, 1, frames);
  return out;
}

std::vector<Sent> VoiceHost::find(Kind kind, std::uint32_t tag) const {
  // Only numbers are filtered by outport tag; every other kind ignores tag and uses the base
  // lookup.
  if (kind != Kind::Number) return RecordingHost::find(kind);
  std::vector<Sent> found;
  for (const Sent& s : sent)
    if (s.kind == kind && s.tag == tag) found.push_back(s);
  return found;
}

std::vector<double> VoiceHost::reports(const char* outport) const {
  std::vector<double> values;
  // The outport is matched by its sdbm hash, and values come back in the order they were sent.
  for (const Sent& s : find(Kind::Number, sdbm(outport))) values.push_back(s.value);
  return values;
}

double frequency_of(const std::vector<double>& x, double rate) {
  double first = -1, last = -1;
  int cycles = -1;
  // Each rising crossing is placed between samples by linear interpolation. For x[i-1] = -0.5 and
  // x[i] = 0.5, t = i - 0.5. cycles starts at -1, so it counts the whole periods between the first
  // and last crossing. For example, crossings at 10 and 110 with one period at 48000 give 480 Hz.
  // Fewer than two crossings return 0.
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      ++cycles;
    }
  }
  return cycles > 0 ? cycles * rate / (last - first) : 0;
}

double peak(const std::vector<double>& x) {
  double p = 0;
  // Once a NaN is seen p stays infinite, because fmax with infinity keeps infinity. An empty run
  // gives 0.
  for (double v : x) p = std::isnan(v) ? INFINITY : std::fmax(p, std::fabs(v));
  return p;
}

double cents(double f, double reference) {
  // Gives 1200 per octave: a ratio of 2 gives 1200, and a ratio of 1 gives 0.
  return 1200 * std::log2(f / reference);
}

}  // namespace synthtest
