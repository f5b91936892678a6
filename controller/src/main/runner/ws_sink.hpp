// The sending half of the runner's WebSocket: one OSC packet per binary frame, each awaited
// until it has gone out. The display loop sends while it holds the controller lock, so a send
// is bounded: a frame not flushed within FLUSH_LIMIT gives the connection up (the runner link
// then reconnects) instead of stopping the whole controller.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <memory>
#include <span>

#include "controller/osc_sink.hpp"

namespace app {

class WsSink final : public controller::OscSink {
 public:
  using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;
  static constexpr std::chrono::seconds FLUSH_LIMIT{1};

  explicit WsSink(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

  // Sends `packet` as one binary frame and waits until it is flushed. False when it failed or
  // was not flushed within FLUSH_LIMIT (the connection is then closed), or when an earlier
  // send already gave the connection up.
  boost::asio::awaitable<bool> send(std::span<const char> packet) override;

  // Closes the connection; pending reads and writes end with an error.
  void close();

 private:
  std::shared_ptr<Stream> stream_;
  bool broken_ = false;
};

}  // namespace app
