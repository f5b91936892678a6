// The link to the patch runner: one WebSocket to its OSCQuery server, reopened whenever it
// fails. Each connection starts with the version read, the upgrade, four queries for the
// transport and the current set, and a full reload scheduled for the state loader; then the
// runner's notifications arm reload deadlines or replace the set and preset names, and its
// OSC goes to the controller's OSC handler.
//
//   co_await runner_socket(link);  // ends once `running` is found clear
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <functional>

#include "main/loop/async_mutex.hpp"
#include "main/runner/reload_deadlines.hpp"
#include "oscquery/http_get.hpp"

namespace controller {
class StateController;
}

namespace app {

struct RunnerLink {
  controller::StateController& state;
  AsyncMutex& state_lock;  // the controller lock around `state`
  std::atomic<bool>& running;
  ReloadDeadlines& deadlines;
  oscquery::Endpoint endpoint;  // the runner's server; its time-out also bounds the upgrade
  // The controller's OSC handler, called with the controller lock held; may be empty.
  std::function<boost::asio::awaitable<void>(const osc::ReceivedMessage&)> handle_osc;
};

// Connects, serves the connection until it fails, pauses 100 ms and connects again; ends
// when it finds `running` clear before a connection attempt.
boost::asio::awaitable<void> runner_socket(RunnerLink& link);

}  // namespace app
