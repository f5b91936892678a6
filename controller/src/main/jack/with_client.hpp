// Everything between the opening of the JACK client "zorp-control" and the end of the run:
// the two clients with their callbacks and private routing, the package version, the
// configuration, the controller state, the companion programs, the main loop, and the
// teardown in order.
//
//   if (auto error = co_await app::with_client(handover, run_main_loop)) log.error(*error);
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "config/config.hpp"
#include "main/jack/handover.hpp"
#include "main/jack/jack_api.hpp"
#include "main/loop/async_mutex.hpp"
#include "rt/shared.hpp"

namespace controller {
class StateController;
}

namespace app {

class CompanionSet;

// What the main loop is given; everything in it lives until the loop has returned.
struct LoopParts {
  const JackApi& api;
  jack_client_t* control;  // "zorp-control", active
  controller::StateController& state;
  AsyncMutex& state_lock;  // the controller lock around `state`
  std::atomic<bool>& running;
  rt::Shared& shared;  // frame mailbox, device MIDI both ways, connection requests, atomics
  uint16_t osc_port;   // "oscport" of the configuration, 2345 when absent
  CompanionSet& companions;
  const util::Syslog& log;
};

using RunLoop = std::function<boost::asio::awaitable<void>(const LoopParts&)>;

// Sets up the clients (a failed step throws SetupError, which ends the program with status
// 101), builds the state, starts the companions and runs the loop; once the loop returns,
// kills the companions and awaits their exits (CompanionSet::stop), clears `running`, deactivates
// and closes "zorp-volume" and then "zorp-control", and drops the state, which writes the
// configuration. Returns the start error of a companion program that cannot be started (after
// closing everything it opened, the companions started before it collected as above, `running` left
// set), else nothing. The handover's client is closed in every case.
boost::asio::awaitable<std::optional<std::string>> with_client(Handover& handover,
                                                               const RunLoop& run_loop);

// The loop until the main event loop exists: waits for Ctrl-C (or SIGTERM or SIGHUP) or
// `running` to clear (the JACK server went away).
boost::asio::awaitable<void> wait_for_stop(const LoopParts& parts);

// The installed package's version text, trimmed of white space at both ends; none when the
// file is missing, is not a regular file of bounded size (util::read_file), cannot be read,
// or is not valid UTF-8 text.
std::optional<std::string> read_package_version(const std::filesystem::path& path);

// The knob step multiplier of a configuration: its step detents, 1 when 0 or absent.
double step_multiplier(const config::Config& config);

}  // namespace app
