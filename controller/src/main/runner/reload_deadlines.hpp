// The five reload deadlines shared by the runner link (which arms them) and the state loader
// (which reads what is due and empties them): each an optional point in time behind its own
// asynchronous mutex. A deadline is held only to test or change it, never across a wait and
// never together with the controller lock, so no read, parse or lock of the loader keeps the
// runner link from arming one.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <optional>

#include "main/loop/async_mutex.hpp"

namespace app {

struct ReloadDeadline {
  using Clock = std::chrono::steady_clock;

  explicit ReloadDeadline(const boost::asio::any_io_executor& ex) : mutex(ex) {}

  // Sets the point in time, replacing an earlier one.
  boost::asio::awaitable<void> arm(Clock::time_point when) {
    auto guard = co_await mutex.lock();
    at = when;
    ++armings;
  }
  // The arming that is due at `now`, or none: for the loader, before its read.
  boost::asio::awaitable<std::optional<std::uint64_t>> due(Clock::time_point now) {
    auto guard = co_await mutex.lock();
    if (!at || *at > now) co_return std::nullopt;
    co_return armings;
  }
  // Empties the deadline once the read begun for arming `seen` has answered; an arming made
  // while the read was under way stays, since the answer may be older than what it announced.
  boost::asio::awaitable<void> answered(std::uint64_t seen) {
    auto guard = co_await mutex.lock();
    if (armings == seen) at.reset();
  }

  AsyncMutex mutex;
  std::optional<Clock::time_point> at;  // empty: nothing to reload
  std::uint64_t armings = 0;            // how often it was armed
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
