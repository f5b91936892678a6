// The JACK set-up, the run of the main loop and the ordered teardown.
#include "main/jack/with_client.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <csignal>
#include <memory>

#include "controller/state_controller.hpp"
#include "main/jack/jack_clients.hpp"
#include "main/startup/child_output.hpp"
#include "main/startup/companions.hpp"
#include "param/param.hpp"
#include "util/file.hpp"
#include "util/paths.hpp"

namespace asio = boost::asio;

namespace app {
namespace {

constexpr std::string_view CAPABILITIES_WARNING = "could not get requested capabilites";

// Length of the Unicode white space character at the start of s (0 when there is none).
std::size_t leading_space(std::string_view s) {
  if (s.empty()) return 0;
  // Bytes past the end read as 0, so a sequence cut short at the end of s never matches.
  const auto b = [&](std::size_t i) { return i < s.size() ? uint8_t(s[i]) : 0; };
  const uint8_t c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
  if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white space character that ends s (0 when there is none).
std::size_t trailing_space(std::string_view s) {
  // Tries suffixes of 1, 2 and 3 bytes. Example: for "1.0" followed by C2 A0, the 1-byte suffix A0
  // matches nothing, and the 2-byte suffix gives 2.
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    if (leading_space(s.substr(s.size() - n)) == n) return n;
  }
  return 0;
}

// Strips whole characters from both ends until none is left; a string of white space alone becomes
// empty.
std::string trim(std::string_view s) {
  while (std::size_t n = leading_space(s)) s.remove_prefix(n);
  while (std::size_t n = trailing_space(s)) s.remove_suffix(n);
  return std::string(s);
}

}  // namespace

std::optional<std::string> read_package_version(const std::filesystem::path& path) {
  std::error_code error;
  // The error code is not looked at: any failure to read means no version.
  std::optional<std::string> text = util::read_file(path, error);
  // A file that cannot be read as text (a folder, a FIFO, bytes that are not UTF-8) is no
  // version.
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  // Trimming keeps a trailing newline in the file out of the version.
  return trim(*text);
}

double step_multiplier(const config::Config& config) {
  // An absent or zero setting gives 1.0, so the multiplier is never 0; a setting of 4 gives 4.0.
  if (!config.param_step_detents || *config.param_step_detents == 0) return 1.0;
  return double(*config.param_step_detents);
}

asio::awaitable<std::optional<std::string>> with_client(Handover& handover,
                                                        const RunLoop& run_loop) {
  const JackApi& api = handover.api;
  const util::Syslog& log = handover.log;

  auto shared = std::make_unique<rt::Shared>();
  // shared is made first because the clients' callbacks hold references to it. The constructor
  // throws SetupError on a failed step.
  auto clients = std::make_unique<JackClients>(api, handover.client, *shared, &handover.running);
  // Missing capabilities only warn; the run goes on, and the state controller is told through its
  // last argument.
  if (!handover.memlock_ok || !handover.rtprio_ok) log.warning(CAPABILITIES_WARNING);
  // Blocks this coroutine's thread for 200 ms plus up to FIXED_CONNECTIONS_LIMIT.
  clients->activate_control();

  std::optional<std::string> package_version =
      read_package_version(util::paths::package_version_file());
  const config::Config config = config::Config::read_or_default(handover.config_path);
  const uint16_t osc_port = config.oscport.value_or(config::DEFAULT_OSC_PORT);
  // Set before the state controller is made.
  param::STEPPED_DETENT_MUL = step_multiplier(config);

  auto state = std::make_unique<controller::StateController>(
      *shared, std::move(package_version), handover.config_path,
      handover.memlock_ok && handover.rtprio_ok);
  AsyncMutex state_lock(co_await asio::this_coro::executor);

  auto companions = std::make_unique<CompanionSet>(handover.workers, handover.running);
  for (const config::StartupProcess& app : handover.apps) {
    if (std::optional<std::string> error = companions->start(app, log)) {
      // On a failed start the order is: companions stopped, then the state (which writes the
      // configuration), then the clients; the error is returned.
      co_await companions->stop(log);  // the companions already started, killed and collected
      companions.reset();
      state.reset();  // writes the configuration
      clients.reset();
      co_return error;
    }
  }

  co_await run_loop(LoopParts{api, clients->control(), *state, state_lock, handover.running,
                              *shared, osc_port, *companions, log});

  co_await companions->stop(log);
  companions.reset();
  // When a signal ended the loop, running is still true; it is cleared here before the clients
  // close.
  handover.running.store(false, std::memory_order_relaxed);
  clients.reset();  // "zorp-volume" first, then "zorp-control"
  state.reset();    // writes the configuration
  co_return std::nullopt;
}

asio::awaitable<void> wait_for_stop(const LoopParts& parts) {
  using namespace asio::experimental::awaitable_operators;
  auto executor = co_await asio::this_coro::executor;
  asio::signal_set interrupt(executor, SIGINT, SIGTERM, SIGHUP);
  auto ctrl_c = [&]() -> asio::awaitable<void> {
    // as_tuple hands back an error, such as the cancellation when the other branch finishes first,
    // as a value instead of throwing it.
    co_await interrupt.async_wait(asio::as_tuple(asio::use_awaitable));
  };
  auto server_lost = [&]() -> asio::awaitable<void> {
    asio::steady_timer timer(executor);
    // ServerWatch clears running when the server shuts down; this poll notices it within about 50
    // ms.
    while (parts.running.load(std::memory_order_relaxed)) {
      timer.expires_after(std::chrono::milliseconds(50));
      co_await timer.async_wait(asio::use_awaitable);
    }
  };
  // Whichever branch finishes first ends the wait, and the other is cancelled.
  co_await (ctrl_c() || server_lost());
}

}  // namespace app
