// Where the controller's outgoing OSC goes: the sending half of the runner's WebSocket in the
// program, a recorder in tests.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <span>

namespace controller {

class OscSink {
 public:
  virtual ~OscSink() = default;
  // Sends one OSC packet and waits until it has gone out; false when it has not.
  virtual boost::asio::awaitable<bool> send(std::span<const char> packet) = 0;
};

}  // namespace controller
