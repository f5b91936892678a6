// An asynchronous mutex for coroutines on one executor, built on a channel of capacity 1:
// locking sends a token (waiting while one is held), unlocking takes it back out.
//
//   auto guard = co_await state_lock.lock();  // held until guard goes out of scope
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

namespace app {

class AsyncMutex {
 public:
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
    Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        unlock();
        mutex_ = std::exchange(other.mutex_, nullptr);
      }
      return *this;
    }
    ~Guard() { unlock(); }

    void unlock() {
      if (mutex_) std::exchange(mutex_, nullptr)->unlock();
    }

   private:
    AsyncMutex* mutex_ = nullptr;
  };

  explicit AsyncMutex(const boost::asio::any_io_executor& ex) : token_(ex, 1) {}

  // Waits until the mutex is free and takes it; waiters are served in arrival order. A
  // cancelled wait leaves the mutex as it was.
  boost::asio::awaitable<Guard> lock() {
    co_await token_.async_send(boost::system::error_code{}, boost::asio::use_awaitable);
    co_return Guard(this);
  }

  // Takes the mutex when it is free.
  bool try_lock() { return token_.try_send(boost::system::error_code{}); }
  void unlock() {
    token_.try_receive([](boost::system::error_code) {});
  }

 private:
  boost::asio::experimental::channel<void(boost::system::error_code)> token_;
};

}  // namespace app
