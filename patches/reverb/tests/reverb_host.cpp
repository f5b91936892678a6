// The reverb library loaded through the host, with every message it sends recorded.
#include "reverb_host.hpp"

#include <cmath>

namespace reverb_test {

ReverbHost::ReverbHost(double rate, std::size_t block)
    : RecordingHost(REVERB_LIBRARY), rate_(rate) {
  host().start(rate, block);
  // Delivering events up to a thousandth of a millisecond past now lets those scheduled at the
  // start time arrive before the first set or run.
  host().deliver_events(host().now_ms() + 0.001);  // the parameter bangs and start-up events
}

void ReverbHost::set(std::size_t index, double value) {
  host().set_parameter(index, value, host().now_ms());
  // Delivering at once lets valouts() show what the new value produced before the caller reads it.
  host().deliver_events(host().now_ms() + 0.001);
}

Stereo ReverbHost::run(const std::vector<double>& left, const std::vector<double>& right) {
  const std::size_t n = left.size();
  // An empty right channel feeds the left samples to both inputs, so a mono signal needs one
  // vector.
  const std::vector<double>& r = right.empty() ? left : right;
  Stereo out{std::vector<double>(n), std::vector<double>(n)};
  const double* ins[] = {left.data(), r.data()};
  double* outs[] = {out.left.data(), out.right.data()};
  host().process(ins, 2, outs, 2, n);
  return out;
}

std::vector<double> sine(double hz, std::size_t frames, double rate, double amplitude) {
  std::vector<double> x(frames);
  // Phase starts at zero on the first sample.
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
  return x;
}

}  // namespace reverb_test
