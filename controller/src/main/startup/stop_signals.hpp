// The stop signals (SIGINT, SIGTERM, SIGHUP), caught for the whole run so that one at any step
// ends the run in order.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

namespace app {

// Made before the first child is started and kept until the run ends, so that no stop signal
// takes its default action, which would leave the JACK server to the parent-death signal and
// its exit unawaited. The first one clears `running`, upon which the main loop, the JACK
// supervisor and the companion tasks end as on their own stop paths, and ends `stopped`; later
// ones are caught and change nothing. Lives on the main thread's executor.
class StopSignals {
 public:
  StopSignals(const boost::asio::any_io_executor& executor, std::atomic<bool>& running);

  // Ends when a stop signal has arrived, at once when one already has: for racing the waits
  // of start-up.
  boost::asio::awaitable<void> stopped();

 private:
  boost::asio::signal_set signals_;
  boost::asio::steady_timer arrived_;  // never expires; cancelled by the first signal
  bool stopped_ = false;
};

}  // namespace app
