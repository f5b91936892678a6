// The main event loop and its input branches: device MIDI, JACK connection requests, OSC on
// UDP, companion program exits and Ctrl-C.
#include "main/loop/main_loop.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <csignal>
#include <iostream>

#include "controller/device_status.hpp"
#include "controller/handle_osc.hpp"
#include "controller/state_controller.hpp"
#include "main/jack/with_client.hpp"
#include "main/osc/osc_socket.hpp"
#include "main/pause.hpp"
#include "main/runner/runner_socket.hpp"
#include "main/runner/state_loader.hpp"
#include "main/startup/companions.hpp"
#include "midi/device_input.hpp"
#include "util/paths.hpp"
#include "util/syslog.hpp"

namespace app {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

namespace {

// The rings from the JACK threads are drained on a tick of the main loop; device MIDI often
// enough that a knob turn is on screen within the next frame.
constexpr auto DEVICE_MIDI_TICK = 2ms;
// Each request ring is polled at this tick, so a connect or disconnect waits at most about 20 ms
// before its JACK call.
constexpr auto REQUEST_TICK = 20ms;
// After a device message sets the quit flag, that branch waits this long and then ends, which ends
// the whole select loop. During the wait the display loop keeps drawing.
constexpr auto QUIT_DELAY = 500ms;

// Waits until `running` is found clear, for branches that have nothing else to do.
asio::awaitable<void> idle(const std::atomic<bool>& running) {
  while (running.load(std::memory_order_relaxed)) co_await pause(1s);
}

// Every device button other than Select maps to Back, so any further midi::Button value would
// arrive as Back.
controller::Button button_of(midi::Button b) {
  return b == midi::Button::Select ? controller::Button::Select : controller::Button::Back;
}

// Hands one decoded device input to the controller state.
void dispatch(controller::StateController& state, const midi::DeviceInput& input) {
  namespace ev = controller::ev;
  // Called with the controller lock held. Each alternative of the decoded input goes to its own
  // handler, and an alternative without a branch here compiles to nothing and is dropped silently.
  std::visit(
      [&](const auto& in) {
        using In = std::decay_t<decltype(in)>;
        if constexpr (std::is_same_v<In, midi::ButtonDown>) {
          state.handle_event(ev::ButtonDown{button_of(in.button)});
        } else if constexpr (std::is_same_v<In, midi::ButtonUp>) {
          state.handle_event(ev::ButtonUp{button_of(in.button)});
        } else if constexpr (std::is_same_v<In, midi::StepDown>) {
          state.handle_event(ev::StepDown{in.encoder});
        } else if constexpr (std::is_same_v<In, midi::StepUp>) {
          state.handle_event(ev::StepUp{in.encoder});
        } else if constexpr (std::is_same_v<In, midi::Touch>) {
          state.handle_event(ev::Touch{in.number});
        } else if constexpr (std::is_same_v<In, midi::GraphReset>) {
          // A graph reset only asks the state to redraw; no event reaches the state machine.
          state.redraw();
        } else if constexpr (std::is_same_v<In, midi::Sysex>) {
          controller::handle_sysex(state, in.body);
        } else if constexpr (std::is_same_v<In, midi::SysexTooLong>) {
          // An over-long sysex is only reported on standard error; its body never reaches
          // handle_sysex.
          std::cerr << "dropped sysex of " << in.length << " bytes (limit "
                    << midi::DeviceDecoder::MAX_SYSEX_BODY << ")" << std::endl;
        }
      },
      input);
}

}  // namespace

// Takes the controller lock once per message, not once per batch, so the display loop and the
// other branches can run between messages. It sleeps one tick whenever the ring is empty.
asio::awaitable<void> device_midi_in(MainLoop& loop) {
  midi::DeviceDecoder decoder;
  uint32_t dropped_reported = 0;
  for (;;) {
    const midi::Midi* message = loop.shared.from_device.front();
    if (!message) {
      // The drop counter only grows, so only the growth since the last report is logged. For
      // example, a counter of 12 after a report at 5 logs "dropped 7". Unsigned subtraction keeps
      // the difference right across a wrap.
      const uint32_t dropped = loop.shared.dropped_from_device.load(std::memory_order_relaxed);
      if (dropped != dropped_reported) {
        loop.log.warning("dropped " + std::to_string(dropped - dropped_reported) +
                         " device MIDI messages: the controller fell behind");
        dropped_reported = dropped;
      }
      co_await pause(DEVICE_MIDI_TICK);
      continue;
    }
    // The message is copied out before drop_front, so its ring slot is free for the JACK thread
    // while the input is handled.
    const midi::Midi midi = *message;
    loop.shared.from_device.drop_front();

    auto guard = co_await loop.state_lock.lock();
    dispatch(loop.state, decoder.decode(midi));
    const bool quit = loop.state.session().quit;
    // The quit flag is read under the lock, and the lock is released before the delay, so the
    // other branches can still reach the state during those 500 ms.
    guard.unlock();
    if (quit) {
      co_await pause(QUIT_DELAY);
      co_return;
    }
  }
}

// Never returns on its own. Each ring has its own instance, with `connect` choosing the call, and
// the instance ends only when the select loop cancels it.
asio::awaitable<void> connection_requests(MainLoop& loop, rt::RequestRing& requests, bool connect) {
  for (;;) {
    while (auto request = requests.pop()) {
      // The names are copied into strings for the zero-terminated c_str() that the JACK calls
      // take.
      const std::string source(request->source_name()), destination(request->destination_name());
      // Both ports must still exist; a failed call is of no further concern.
      if (!loop.jack.port_by_name(loop.control, source.c_str()) ||
          !loop.jack.port_by_name(loop.control, destination.c_str())) {
        // A request whose port has gone is skipped without a log entry, and the rest of the ring
        // is still drained.
        continue;
      }
      if (connect) {
        // The result is ignored, so a connection that already exists, or is already absent, is not
        // reported.
        loop.jack.connect(loop.control, source.c_str(), destination.c_str());
      } else {
        loop.jack.disconnect(loop.control, source.c_str(), destination.c_str());
      }
    }
    // The ring is emptied completely before each sleep, so a burst of requests is handled in one
    // pass.
    co_await pause(REQUEST_TICK);
  }
}

asio::awaitable<void> osc_in(MainLoop& loop) {
  auto bound = OscSocket::bind(co_await asio::this_coro::executor, loop.osc_port);
  // A bind failure prints the error and ends this branch, which ends the whole main loop.
  if (auto* error = std::get_if<std::string>(&bound)) {
    std::cerr << *error << std::endl;
    co_return;
  }
  co_await std::get<OscSocket>(bound).serve(
      loop.running, [&](const osc::ReceivedMessage& message) -> asio::awaitable<void> {
        // Without an OSC vocabulary, messages are dropped without taking the lock.
        if (!loop.runner.handle_osc) co_return;
        // The lock is held across the awaited handler, as RunnerHooks requires. The guard releases
        // it when the lambda's frame ends.
        auto guard = co_await loop.state_lock.lock();
        co_await loop.runner.handle_osc(message);
      });
}

// Watches only the first companion exit. Afterwards the branch idles until `running` clears, so an
// early exit changes the state but does not end the loop.
asio::awaitable<void> companion_exits(MainLoop& loop) {
  if (loop.companions && !loop.companions->empty()) {
    CompanionOutcome outcome = co_await loop.companions->next_exit();
    if (auto* exit = std::get_if<CompanionExit>(&outcome)) {
      loop.log.error("child process " + exit->name + " exited early with status " +
                     exit->result.to_string());
      auto guard = co_await loop.state_lock.lock();
      // Under the lock, the common context marks the apps as not running, the program's name and
      // status are kept, and ChildExited is raised.
      loop.state.update_common(
          [](controller::CommonContext& common) { common.apps_running = false; });
      loop.state.session().crashed_app =
          controller::CrashedApp{exit->name, exit->result.to_string()};
      loop.state.handle_event(controller::ev::ChildExited{});
    } else {
      // A failed wait is only logged, and the state is left untouched.
      loop.log.error(std::get<CompanionTaskFailed>(outcome).error);
    }
  }
  co_await idle(loop.running);
}

// Clearing `running` also stops the loops that poll it, and this branch ending already ends the
// select loop.
asio::awaitable<void> ctrl_c(MainLoop& loop) {
  // A service manager stops the program with SIGTERM, a closed terminal with SIGHUP: both end
  // it in order, as Ctrl-C does.
  asio::signal_set interrupt(co_await asio::this_coro::executor, SIGINT, SIGTERM, SIGHUP);
  co_await interrupt.async_wait(asio::use_awaitable);
  loop.running.store(false, std::memory_order_relaxed);
}

// Every hook captures locals of this coroutine frame by reference. They stay valid because the
// frame lives until main_select_loop returns.
asio::awaitable<void> run_main_loop(const LoopParts& parts) {
  MainLoop loop{parts.api,    parts.control,  parts.state,       parts.state_lock, parts.running,
                parts.shared, parts.osc_port, &parts.companions, parts.log};
  loop.runner.render_main = [&state = parts.state](display::TextGrid& grid, uint64_t frame_count) {
    return state.render_main(grid, frame_count);
  };
  // The runner is reached on the loopback address, at the port given by util::paths.
  const oscquery::Endpoint runner{{asio::ip::address_v4::loopback(), util::paths::runner_port()}};
  // One deadlines object is passed to both the link and the state loader, so both work with the
  // same reload deadlines.
  ReloadDeadlines deadlines(co_await asio::this_coro::executor);
  auto handle_osc = [&](const osc::ReceivedMessage& message) {
    return controller::handle_osc(parts.state, message);
  };
  // The same handle_osc is given to the link and installed as loop.runner.handle_osc, so OSC from
  // the runner link and OSC from UDP both reach controller::handle_osc.
  RunnerLink link{parts.state, parts.state_lock, parts.running, deadlines, runner, handle_osc};
  StateLoader loader{parts.state, parts.state_lock, parts.running, deadlines, runner};
  loop.runner.runner_link = [&] { return runner_socket(link); };
  loop.runner.state_loader = [&] { return state_loader(loader); };
  loop.runner.handle_osc = handle_osc;
  co_await main_select_loop(loop);
}

// The awaitable || runs all nine branches at once. When the first one finishes or throws, it
// cancels the others and waits for them.
asio::awaitable<void> main_select_loop(MainLoop& loop) {
  // An empty hook becomes idle, so a missing link or state loader neither ends the loop at once
  // nor leaves a gap in the operator chain.
  auto hook = [&](const std::function<asio::awaitable<void>()>& branch) {
    return branch ? branch() : idle(loop.running);
  };
  co_await (display_loop(loop) || hook(loop.runner.runner_link) || hook(loop.runner.state_loader) ||
            ctrl_c(loop) || device_midi_in(loop) ||
            connection_requests(loop, loop.shared.disconnect_requests, false) ||
            connection_requests(loop, loop.shared.connect_requests, true) || osc_in(loop) ||
            companion_exits(loop));
}

}  // namespace app
