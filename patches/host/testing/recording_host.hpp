// A patch library loaded through the host with every message it sends recorded: the common
// ground of the library tests, which add their own inputs, outputs and parameter names. Header
// only: the tests that use it link vorn_host and nothing more.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace vorntest {

using Kind = vornhost::OutMessage::Kind;

// One recorded message (lists copied out of the call).
struct Sent {
  Kind kind;
  double time;
  VORN::MessageTag tag;
  VORN::MessageTag object;
  double value;
  std::int64_t index;
  std::vector<double> list;
};

class RecordingHost {
 public:
  // Loads and initializes the library at `path` and records what it sends from then on; the
  // caller starts it (host().start) once any other sink is set. Throws when it cannot load.
  explicit RecordingHost(const char* path);

  vornhost::Host& host() { return *host_; }
  const vornhost::Host& host() const { return *host_; }
  VORN::PatcherInterface& patcher() { return host_->patcher(); }

  // Recorded messages of a kind; of a kind, tag and object.
  std::vector<Sent> find(Kind kind) const;
  std::vector<Sent> find(Kind kind, VORN::MessageTag tag, VORN::MessageTag object) const;
  // Values of the recorded numbers of a tag and object, in order.
  std::vector<double> values(VORN::MessageTag tag, VORN::MessageTag object) const;

  std::vector<Sent> sent;

 private:
  std::unique_ptr<vornhost::Host> host_;
};

inline RecordingHost::RecordingHost(const char* path) {
  std::string error;
  host_ = vornhost::Host::load(path, error);
  if (!host_) throw std::runtime_error("cannot load the library: " + error);
  host_->set_message_sink([this](const vornhost::OutMessage& m) {
    Sent s{m.kind, m.time, m.tag, m.object, m.value, m.index, {}};
    // The list's storage is read directly: its checked access lives in the library.
    if (m.payload != nullptr && m.payload->values != nullptr)
      s.list.assign(m.payload->values, m.payload->values + std::size_t(m.payload->length));
    sent.push_back(std::move(s));
  });
}

inline std::vector<Sent> RecordingHost::find(Kind kind) const {
  std::vector<Sent> found;
  for (const Sent& s : sent)
    if (s.kind == kind) found.push_back(s);
  return found;
}

inline std::vector<Sent> RecordingHost::find(Kind kind, VORN::MessageTag tag,
                                             VORN::MessageTag object) const {
  std::vector<Sent> found;
  for (const Sent& s : sent)
    if (s.kind == kind && s.tag == tag && s.object == object) found.push_back(s);
  return found;
}

inline std::vector<double> RecordingHost::values(VORN::MessageTag tag,
                                                 VORN::MessageTag object) const {
  std::vector<double> found;
  for (const Sent& s : sent)
    if (s.kind == Kind::Number && s.tag == tag && s.object == object) found.push_back(s.value);
  return found;
}

}  // namespace vorntest
