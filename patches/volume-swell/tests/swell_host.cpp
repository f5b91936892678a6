// The volume swell library loaded through the host, with every message it sends recorded.
#include "swell_host.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace swelltest {

// rate_ is kept so ms() can convert sample counts at the rate the library was started with.
SwellHost::SwellHost(double rate, std::size_t block)
    : RecordingHost(VOLUME_SWELL_LIBRARY), rate_(rate) {
  host().start(rate, block);
}

Output SwellHost::run(const std::vector<double>& left, const std::vector<double>& right) {
  const std::size_t n = left.size();
  // A mono input is fed to both channels. A given right channel must hold at least left.size()
  // samples, since n comes from left.
  const std::vector<double>& r = right.empty() ? left : right;
  Output out{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  const double* ins[] = {left.data(), r.data()};
  double* outs[] = {out.out1.data(), out.out2.data(), out.out3.data()};
  // The whole signal goes to the host in one call of n frames.
  host().process(ins, 2, outs, 3, n);
  return out;
}

std::vector<double> tone(std::size_t frames, double rate, double amplitude) {
  std::vector<double> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = amplitude * std::sin(2 * M_PI * 440 * double(i) / rate);
  return x;
}

std::vector<double> join(std::initializer_list<std::vector<double>> pieces) {
  std::vector<double> all;
  for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace swelltest
