// The client wait loop.
#include "main/jack/client_wait.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

namespace app {
namespace asio = boost::asio;
using namespace std::chrono_literals;

asio::awaitable<OpenClient> wait_for_client(const JackSupervisor* jack, const util::Syslog& log) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  while (true) {
    timer.expires_after(10ms);
    co_await timer.async_wait(asio::use_awaitable);
    // Once the supervised server's task has ended, the server will not come up, so waiting stops.
    if (jack && jack->finished()) {
      log.error("failed to start jack");
      co_return OpenClient{};
    }
    // Null when the library failed to load. That outcome is kept for the whole run, so every later
    // attempt sees the same null.
    if (const JackApi* api = JackApi::get()) {
      jack_status_t status{};
      // JackNoStartServer means only an already running server is used.
      if (jack_client_t* client = api->open(CONTROL_CLIENT_NAME, JackNoStartServer, &status)) {
        co_return OpenClient{api, client};
      }
    }
    timer.expires_after(490ms);
    co_await timer.async_wait(asio::use_awaitable);
  }
}

}  // namespace app
