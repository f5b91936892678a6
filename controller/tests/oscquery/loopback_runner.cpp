// A one-shot HTTP peer on 127.0.0.1 for the read tests.
#include "loopback_runner.hpp"

#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace oscquery::test {

namespace asio = boost::asio;
using asio::ip::tcp;

// Port 0 binds a free loopback port. serve is only spawned here; it runs when the test runs io,
// normally inside run_read, and it accepts a single connection.
LoopbackRunner::LoopbackRunner(asio::io_context& io, Behaviour behaviour, std::string answer)
    : acceptor_(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
      behaviour_(behaviour),
      answer_(std::move(answer)) {
  asio::co_spawn(io, serve(), asio::detached);
}

Endpoint LoopbackRunner::endpoint() const {
  // The 200 ms time-out makes a NeverAnswer peer end the read quickly.
  return Endpoint{acceptor_.local_endpoint(), std::chrono::milliseconds(200)};
}

asio::awaitable<void> LoopbackRunner::serve() {
  tcp::socket socket = co_await acceptor_.async_accept(asio::use_awaitable);
  std::string buffer;
  // The length returned includes the blank line. The buffer may already hold later bytes, which is
  // why request_ is cut to length.
  const auto [error, length] = co_await asio::async_read_until(
      socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::as_tuple(asio::use_awaitable));
  // On a read error no request is recorded; the socket closes when the coroutine ends.
  if (error) co_return;
  request_ = buffer.substr(0, length);
  switch (behaviour_) {
    case Behaviour::Answer:
      co_await asio::async_write(socket, asio::buffer(answer_), asio::use_awaitable);
      break;
    case Behaviour::CloseEarly:
      break;
    case Behaviour::NeverAnswer: {
      // Hold the connection open until the reader gives up and closes it.
      char byte;
      // as_tuple turns the reader's close into an error value, so the coroutine carries on to the
      // shutdown instead of throwing. The read ends when the client closes.
      co_await socket.async_read_some(asio::buffer(&byte, 1), asio::as_tuple(asio::use_awaitable));
      break;
    }
  }
  boost::system::error_code ignored;
  // Errors are ignored because the peer may already have closed its side.
  socket.shutdown(tcp::socket::shutdown_both, ignored);
}

// The reason phrase is a fixed "X". Content-Length is taken from body.size(), so a reader takes
// the body exactly, e.g. "{}" gives Content-Length: 2.
std::string http_reply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace oscquery::test
