// HTTP GET on Beast, with one deadline over connect, request and reply.
#include "oscquery/http_get.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <iostream>

namespace oscquery {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Completions return the error in a tuple instead of throwing, so each step checks its own error.
constexpr auto TUPLE = asio::as_tuple(asio::use_awaitable);

// Any error other than the time-out or the body limit, such as a refused connection or a malformed
// reply, maps to NoReply and writes nothing.
GetResult failure_of(const beast::error_code& error, const std::string& target,
                     std::chrono::steady_clock::duration timeout) {
  if (error == beast::error::timeout) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    std::cerr << "no reply to " << target << " within " << ms << " ms" << std::endl;
    return {std::nullopt, GetFailure::TimedOut};
  }
  if (error == http::error::body_limit) {
    std::cerr << "refused the reply to " << target << ": more than " << MAX_BODY_BYTES << " bytes"
              << std::endl;
    return {std::nullopt, GetFailure::TooLarge};
  }
  return {std::nullopt, GetFailure::NoReply};
}

asio::awaitable<GetResult> get(const Endpoint& endpoint, const std::string& target,
                               std::chrono::steady_clock::duration timeout) {
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  // One expiry, set before the connect, covers connect, write and read together. When it passes,
  // the pending operation fails with beast::error::timeout.
  stream.expires_after(timeout);

  auto [connect_error] = co_await stream.async_connect(endpoint.address, TUPLE);
  if (connect_error) co_return failure_of(connect_error, target, timeout);

  // HTTP/1.1 needs the Host field; nothing else is added.
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, endpoint.address.address().to_string() + ":" +
                                     std::to_string(endpoint.address.port()));
  auto [write_error, written] = co_await http::async_write(stream, request, TUPLE);
  if (write_error) co_return failure_of(write_error, target, timeout);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // A longer body makes the read fail with http::error::body_limit, which maps to TooLarge.
  parser.body_limit(MAX_BODY_BYTES);
  // The status code is not checked: the body of any complete response is returned.
  auto [read_error, read] = co_await http::async_read(stream, buffer, parser, TUPLE);
  if (read_error) co_return failure_of(read_error, target, timeout);

  beast::error_code ignored;
  // Shutdown errors are ignored because the body is already whole.
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  co_return GetResult{std::move(parser.get().body())};
}

}  // namespace

asio::awaitable<GetResult> http_get(Endpoint endpoint, std::string target, Patience* patience) {
  // With patience, the time-out is scaled by its doublings; for example, a 2000 ms base after two
  // time-outs gives 8000 ms. Without it, the endpoint's time-out is used unchanged.
  const auto timeout = patience ? patience->timeout(endpoint.timeout) : endpoint.timeout;
  GetResult got = co_await get(endpoint, target, timeout);
  // Patience learns from every outcome, so a reply or a non-time-out failure sets the next wait
  // back to the base.
  if (patience) patience->after(got);
  co_return got;
}

}  // namespace oscquery
