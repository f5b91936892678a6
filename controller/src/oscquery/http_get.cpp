// HTTP GET on Beast, with one deadline over connect, request and reply.
#include "oscquery/http_get.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace oscquery {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

asio::awaitable<std::optional<std::string>> http_get(Endpoint endpoint,
                                                     std::string target) {
  constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  stream.expires_after(endpoint.timeout);

  auto [connect_error] = co_await stream.async_connect(endpoint.address, tuple);
  if (connect_error) co_return std::nullopt;

  // HTTP/1.1 needs the Host field; nothing else is added.
  http::request<http::empty_body> request{http::verb::get,
                                          target, 11};
  request.set(http::field::host, endpoint.address.address().to_string() + ":" +
                                     std::to_string(endpoint.address.port()));
  auto [write_error, written] = co_await http::async_write(stream, request, tuple);
  if (write_error) co_return std::nullopt;

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(MAX_BODY_BYTES);
  auto [read_error, read] = co_await http::async_read(stream, buffer, parser, tuple);
  if (read_error) co_return std::nullopt;

  beast::error_code ignored;
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  co_return std::move(parser.get().body());
}

}  // namespace oscquery
