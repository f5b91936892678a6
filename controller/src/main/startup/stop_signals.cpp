// The stop signals of the whole run.
#include "main/startup/stop_signals.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <csignal>

namespace app {
namespace asio = boost::asio;

StopSignals::StopSignals(const asio::any_io_executor& executor, std::atomic<bool>& running)
    : signals_(executor, SIGINT, SIGTERM, SIGHUP),
      arrived_(executor, asio::steady_timer::time_point::max()) {
  signals_.async_wait([this, &running](const boost::system::error_code& error, int) {
    if (error) return;  // the set is being destroyed: this may be gone
    stopped_ = true;
    running.store(false, std::memory_order_relaxed);
    arrived_.cancel();
  });
}

asio::awaitable<void> StopSignals::stopped() {
  if (!stopped_) co_await arrived_.async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace app
