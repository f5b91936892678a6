// The timer wait.
#include "main/pause.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace app {

// Suspends only the calling coroutine for d; other work on its executor keeps running meanwhile.
boost::asio::awaitable<void> pause(std::chrono::steady_clock::duration d) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, d);
  // With use_awaitable, a cancelled or failed wait throws here instead of returning.
  co_await timer.async_wait(boost::asio::use_awaitable);
}

}  // namespace app
