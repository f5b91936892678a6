// A one-shot HTTP peer on 127.0.0.1 for the read tests: accepts one connection, records the
// request head and then answers fixed bytes, closes without answering, or never answers.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "oscquery/http_get.hpp"

namespace oscquery::test {

enum class Behaviour { Answer, CloseEarly, NeverAnswer };

class LoopbackRunner {
 public:
  LoopbackRunner(boost::asio::io_context& io, Behaviour behaviour, std::string answer = {});

  // The endpoint to read from, with a short time-out so a silent peer ends the read soon.
  Endpoint endpoint() const;
  // The request head as received (up to the blank line).
  const std::string& request() const { return request_; }

 private:
  boost::asio::awaitable<void> serve();

  boost::asio::ip::tcp::acceptor acceptor_;
  Behaviour behaviour_;
  std::string answer_;
  std::string request_;
};

// Runs one read against the peer to its end and returns its result.
template <typename Result>
Result run_read(boost::asio::io_context& io, boost::asio::awaitable<Result> read);

// The full reply of a server: status line, Content-Length and body.
std::string http_reply(int status, const std::string& body);

}  // namespace oscquery::test

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

template <typename Result>
Result oscquery::test::run_read(boost::asio::io_context& io, boost::asio::awaitable<Result> read) {
  std::optional<Result> result;
  boost::asio::co_spawn(io, std::move(read), [&](std::exception_ptr error, Result r) {
    if (error) std::rethrow_exception(error);
    result = std::move(r);
  });
  io.run();
  io.restart();
  return std::move(*result);
}
