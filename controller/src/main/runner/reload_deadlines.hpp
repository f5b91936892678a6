// The five reload deadlines shared by the runner link (which arms them) and the state loader
// (which reads what is due and empties them): each an optional point in time behind its own
// asynchronous mutex. Lock order everywhere: a deadline, then the controller lock.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <optional>

#include "main/loop/async_mutex.hpp"

namespace app {

struct ReloadDeadline {
  using Clock = std::chrono::steady_clock;

  explicit ReloadDeadline(const boost::asio::any_io_executor& ex) : mutex(ex) {}

  // Sets the point in time, replacing an earlier one; waits while a loader step holds it.
  boost::asio::awaitable<void> arm(Clock::time_point when) {
    auto guard = co_await mutex.lock();
    at = when;
  }
  // Call with `mutex` held.
  bool due(Clock::time_point now) const { return at && *at <= now; }

  AsyncMutex mutex;
  std::optional<Clock::time_point> at;  // empty: nothing to reload
};

struct ReloadDeadlines {
  explicit ReloadDeadlines(const boost::asio::any_io_executor& ex)
      : sets_reload_at(ex),
        instances_reload_at(ex),
        set_name_reload_at(ex),
        views_reload_at(ex),
        patchers_reload_at(ex) {}

  ReloadDeadline sets_reload_at;       // set and preset names
  ReloadDeadline instances_reload_at;  // instances, parameters, data references
  ReloadDeadline set_name_reload_at;   // current set name
  ReloadDeadline views_reload_at;      // parameter views
  ReloadDeadline patchers_reload_at;   // patcher list
};

}  // namespace app
