// Tests of the asynchronous mutex: exclusion across suspension points and arrival order.
#include "main/loop/async_mutex.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <string>

namespace app {
namespace {

namespace asio = boost::asio;

// The timer runs on the calling coroutine's executor, so the pause suspends only that coroutine.
asio::awaitable<void> pause_ms(int ms) {
  asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::milliseconds(ms));
  co_await t.async_wait(asio::use_awaitable);
}

TEST(AsyncMutex, HoldersNeverInterleaveAndWaitersGoInOrder) {
  asio::io_context io;
  AsyncMutex mutex(io.get_executor());
  std::string trace;
  // Each worker writes its letter before and after a pause while holding the guard. "aabbcc"
  // proves no worker entered during another's pause and that waiters got the lock in spawn order.
  auto worker = [&](char name) -> asio::awaitable<void> {
    auto guard = co_await mutex.lock();
    trace += name;
    co_await pause_ms(2);  // other workers run here, but must not enter
    trace += name;
  };
  for (char c : std::string("abc")) asio::co_spawn(io, worker(c), asio::detached);
  io.run();
  EXPECT_EQ(trace, "aabbcc");
  // Once every worker has finished, all guards are released and the mutex is free.
  EXPECT_TRUE(mutex.try_lock());
}

TEST(AsyncMutex, GuardReleasesOnceAndTryLockRespectsHolders) {
  asio::io_context io;
  AsyncMutex mutex(io.get_executor());
  EXPECT_TRUE(mutex.try_lock());
  EXPECT_FALSE(mutex.try_lock());
  mutex.unlock();
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await mutex.lock();
        // The moved-from guard must not release the lock, and a second unlock on the same guard
        // must not release it again.
        AsyncMutex::Guard moved = std::move(guard);
        EXPECT_FALSE(mutex.try_lock());
        moved.unlock();
        moved.unlock();
        EXPECT_TRUE(mutex.try_lock());
      },
      asio::detached);
  io.run();
}

}  // namespace
}  // namespace app
