// The controller's one event loop: nine branches on the main thread, sharing the controller
// state behind one asynchronous lock; the loop ends as soon as any branch ends.
//
//   co_await main_select_loop(loop);  // then the JACK clients and the server are shut down
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "controller/cmd.hpp"
#include "controller/draw_top.hpp"
#include "main/jack/jack_api.hpp"
#include "main/loop/async_mutex.hpp"
#include "rt/shared.hpp"

namespace controller {
class StateController;
}
namespace util {
class Syslog;
}

namespace app {

class CompanionSet;

// What the runner's side of the controller adds to the loop: the link and the state loader
// as branches, the OSC vocabulary and the running screens. Each may be left empty: incoming
// OSC is then ignored and the running screens draw nothing. OSC for the runner goes through
// the state's `send_osc`.
struct RunnerHooks {
  std::function<boost::asio::awaitable<void>()> runner_link;
  std::function<boost::asio::awaitable<void>()> state_loader;
  // Called with the controller lock held.
  std::function<boost::asio::awaitable<void>(const osc::ReceivedMessage&)> handle_osc;
  controller::RenderMain render_main;
};

struct MainLoop {
  const JackApi& jack;
  jack_client_t* control;  // "zorp-control": transport, CPU load, connection requests
  controller::StateController& state;
  AsyncMutex& state_lock;
  std::atomic<bool>& running;
  rt::Shared& shared;
  uint16_t osc_port;
  CompanionSet* companions;  // none or empty: no companion programs
  const util::Syslog& log;
  RunnerHooks runner{};
  std::chrono::milliseconds frame_period{23};
};

struct LoopParts;

// The main loop over what the JACK set-up hands over (the RunLoop of with_client).
boost::asio::awaitable<void> run_main_loop(const LoopParts& parts);

// Runs until the first branch ends: Ctrl-C (or SIGTERM or SIGHUP), the quit flag (500 ms after the
// device message that set it, or 1 s after the frame that saw it), a failure to open the OSC port,
// or `running` found clear. Fatal drawing failures propagate as exceptions.
boost::asio::awaitable<void> main_select_loop(MainLoop& loop);

// The branches, one per source; each ends only when its source ends.
boost::asio::awaitable<void> display_loop(MainLoop& loop);
boost::asio::awaitable<void> device_midi_in(MainLoop& loop);
boost::asio::awaitable<void> connection_requests(MainLoop& loop, rt::RequestRing& requests,
                                                 bool connect);
boost::asio::awaitable<void> osc_in(MainLoop& loop);
boost::asio::awaitable<void> companion_exits(MainLoop& loop);
boost::asio::awaitable<void> ctrl_c(MainLoop& loop);

}  // namespace app
