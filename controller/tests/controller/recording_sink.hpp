// Outgoing OSC caught in a test: a sink that records every packet as a decoded message, and a
// helper that runs a controller coroutine to its end.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <memory>
#include <vector>

#include "controller/osc_sink.hpp"
#include "testkit/osc_message.hpp"

namespace controller::testing {

class RecordingSink final : public OscSink {
 public:
  explicit RecordingSink(bool goes_out = true) : goes_out_(goes_out) {}
  boost::asio::awaitable<bool> send(std::span<const char> packet) override {
    if (goes_out_)
      sent.push_back(testkit::decode(packet).value_or(testkit::OscMessage{"(malformed)", {}}));
    co_return goes_out_;
  }
  std::vector<testkit::OscMessage> sent;

 private:
  bool goes_out_;
};

// Runs `task` on a private io_context until it ends and gives its result.
template <typename T>
T run(boost::asio::awaitable<T> task) {
  boost::asio::io_context io;
  auto result = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
  io.run();
  return result.get();
}

}  // namespace controller::testing
