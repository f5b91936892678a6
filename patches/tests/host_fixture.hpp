// A host on the test patcher with every message and log line collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace vornhost::testing {

struct Collected {
  OutMessage message;
  std::vector<double> list;  // a copy of a list payload
};

class HostFixture : public ::testing::Test {
 protected:
  std::unique_ptr<Host> load(const char* path) {
    std::string error;
    auto host = Host::load(path, error);
    EXPECT_NE(host, nullptr) << error;
    if (host) {
      host->set_message_sink([this](const OutMessage& m) {
        Collected c{m, {}};
        if (m.payload)
          for (std::size_t i = 0; i < m.payload->length; ++i)
            c.list.push_back(m.payload->values[i]);
        c.message.payload = nullptr;
        messages.push_back(c);
      });
      host->set_log_sink([this](VORN::LogLevel, const char* text) { logs.emplace_back(text); });
    }
    return host;
  }

  // Messages of one kind with a tag (0: any).
  std::vector<Collected> of(OutMessage::Kind kind, VORN::MessageTag tag = 0) const {
    std::vector<Collected> out;
    for (const auto& c : messages)
      if (c.message.kind == kind && (tag == 0 || c.message.tag == tag)) out.push_back(c);
    return out;
  }

  std::vector<Collected> messages;
  std::vector<std::string> logs;
};

// Stereo buffers of a fixed length for process calls.
struct Stereo {
  explicit Stereo(std::size_t frames, double value = 0)
      : left(frames, value), right(frames, value) {}
  std::vector<double> left, right;
  const double* ins[2] = {left.data(), right.data()};
  double* outs[2] = {left.data(), right.data()};
};

}  // namespace vornhost::testing
