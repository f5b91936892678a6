// Bounded sends on the runner's WebSocket.
#include "main/runner/ws_sink.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <optional>
#include <vector>

namespace app {

namespace asio = boost::asio;

asio::awaitable<bool> WsSink::send(std::span<const char> packet) {
  if (broken_) co_return false;
  // The write may outlive this call when it times out, so everything it touches is shared.
  auto bytes = std::make_shared<std::vector<char>>(packet.begin(), packet.end());
  auto timer = std::make_shared<asio::steady_timer>(stream_->get_executor(), FLUSH_LIMIT);
  auto flushed = std::make_shared<std::optional<bool>>();
  stream_->binary(true);
  stream_->async_write(asio::buffer(*bytes), [stream = stream_, bytes, timer, flushed](
                                                 boost::system::error_code ec, std::size_t) {
    *flushed = !ec;
    timer->cancel();
  });
  co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
  if (flushed->value_or(false)) co_return true;
  broken_ = true;
  close();
  co_return false;
}

void WsSink::close() {
  boost::system::error_code ec;
  boost::beast::get_lowest_layer(*stream_).socket().close(ec);
}

}  // namespace app
