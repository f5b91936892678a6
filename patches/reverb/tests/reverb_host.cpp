// The reverb library loaded through the host, with every message it sends recorded.
#include "reverb_host.hpp"

#include <cmath>
#include <stdexcept>

namespace reverb_test {

ReverbHost::ReverbHost(double rate, std::size_t block) : rate_(rate) {
  std::string error;
  host_ = vornhost::Host::load(REVERB_LIBRARY, error);
  if (!host_) throw std::runtime_error("cannot load the library: " + error);
  host_->set_message_sink([this](const vornhost::OutMessage& m) {
    Sent s{m.kind, m.time, m.tag, m.object, m.value, m.index, {}};
    if (m.payload != nullptr && m.payload->values != nullptr)
      s.list.assign(m.payload->values, m.payload->values + std::size_t(m.payload->length));
    sent.push_back(std::move(s));
  });
  host_->start(rate, block);
  host_->deliver_events(host_->now_ms() + 0.001);  // the parameter bangs and start-up events
}

void ReverbHost::set(std::size_t index, double value) {
  host_->set_parameter(index, value, host_->now_ms());
  host_->deliver_events(host_->now_ms() + 0.001);
}

Stereo ReverbHost::run(const std::vector<double>& left, const std::vector<double>& right) {
  const std::size_t n = left.size();
  const std::vector<double>& r = right.empty() ? left : right;
  Stereo out{std::vector<double>(n), std::vector<double>(n)};
  const double* ins[] = {left.data(), r.data()};
  double* outs[] = {out.left.data(), out.right.data()};
  host_->process(ins, 2, outs, 2, n);
  return out;
}

std::vector<Sent> ReverbHost::find(Kind kind) const {
  std::vector<Sent> found;
  for (const Sent& s : sent)
    if (s.kind == kind) found.push_back(s);
  return found;
}

std::vector<double> ReverbHost::valouts(const char* object) const {
  std::vector<double> values;
  for (const Sent& s : sent)
    if (s.kind == Kind::Number && s.tag == sdbm("valout") && s.object == sdbm(object))
      values.push_back(s.value);
  return values;
}

std::vector<double> sine(double hz, std::size_t frames, double rate, double amplitude) {
  std::vector<double> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
  return x;
}

}  // namespace reverb_test
