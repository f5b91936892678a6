// The volume swell library loaded through the host, with every message it sends recorded.
#include "swell_host.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace swelltest {

SwellHost::SwellHost(double rate, std::size_t block) : rate_(rate) {
  std::string error;
  host_ = vornhost::Host::load(VOLUME_SWELL_LIBRARY, error);
  if (!host_) throw std::runtime_error("cannot load the library: " + error);
  host_->set_message_sink([this](const vornhost::OutMessage& m) {
    Sent s{m.kind, m.time, m.tag, m.object, m.value, m.index, {}};
    // The list's storage is read directly: its checked access lives in the library.
    if (m.payload != nullptr && m.payload->values != nullptr)
      s.list.assign(m.payload->values, m.payload->values + std::size_t(m.payload->length));
    sent.push_back(std::move(s));
  });
  host_->start(rate, block);
}

Output SwellHost::run(const std::vector<double>& left, const std::vector<double>& right) {
  const std::size_t n = left.size();
  const std::vector<double>& r = right.empty() ? left : right;
  Output out{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  const double* ins[] = {left.data(), r.data()};
  double* outs[] = {out.out1.data(), out.out2.data(), out.out3.data()};
  host_->process(ins, 2, outs, 3, n);
  return out;
}

std::vector<Sent> SwellHost::find(Kind kind, std::uint32_t tag, std::uint32_t object) const {
  std::vector<Sent> found;
  for (const Sent& s : sent)
    if (s.kind == kind && s.tag == tag && s.object == object) found.push_back(s);
  return found;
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
