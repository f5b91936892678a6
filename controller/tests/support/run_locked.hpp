// For fixtures that run the controller's loop on a thread of their own: a call into that loop
// under the controller lock, from the test's thread.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <type_traits>

#include "main/loop/async_mutex.hpp"

// Runs f on io's thread while holding lock and returns its result. io must be running on
// another thread (the call blocks until f is done).
template <typename F>
auto run_locked(boost::asio::io_context& io, app::AsyncMutex& lock, F f) {
  using Result = decltype(f());
  std::promise<Result> done;
  boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<void> {
        auto guard = co_await lock.lock();
        if constexpr (std::is_void_v<Result>) {
          f();
          done.set_value();
        } else {
          done.set_value(f());
        }
      },
      boost::asio::detached);
  return done.get_future().get();
}
