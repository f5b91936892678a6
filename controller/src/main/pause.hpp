// A wait on a timer of the current executor, for the program's coroutines.
//
//   co_await pause(23ms);
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>

namespace app {

boost::asio::awaitable<void> pause(std::chrono::steady_clock::duration d);

}  // namespace app
