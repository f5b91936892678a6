// The loop world with the stand-in runner: the runner link and the state loader run in the
// loop against it, as in the program, and device controls are pressed until the runner hears.
#pragma once

#include <boost/asio/ip/address_v4.hpp>
#include <optional>
#include <string>

#include "controller/handle_osc.hpp"
#include "loop_world.hpp"
#include "main/runner/runner_socket.hpp"
#include "main/runner/state_loader.hpp"
#include "testkit/stand_in_runner.hpp"

class LoopWithRunner : public LoopWorld {
 protected:
  // The loop uses the link, the loader and the runner below: it ends before they go.
  ~LoopWithRunner() override { stop(); }

  // Starts the loop with the link and the loader (and the running screens, unless the test
  // set its own hooks.render_main) and waits until the runner's two instances are loaded.
  void start_with_runner(uint16_t osc_port = 0) {
    if (!hooks.render_main) {
      hooks.render_main = [this](display::TextGrid& grid, uint64_t frame_count) {
        return state->render_main(grid, frame_count);
      };
    }
    hooks.handle_osc = [this](const osc::ReceivedMessage& m) {
      return controller::handle_osc(*state, m);
    };
    hooks.runner_link = [this] {
      link.emplace(*state, lock, running, deadlines, endpoint, hooks.handle_osc);
      return app::runner_socket(*link);
    };
    hooks.state_loader = [this] {
      loader.emplace(*state, lock, running, deadlines, endpoint);
      return app::state_loader(*loader);
    };
    start(true, osc_port);
    ASSERT_TRUE(testkit::wait_until(
        [&] { return locked([&] { return state->model().param_instance_names.size(); }) == 2; }));
  }

  // Presses a control and waits until the runner has received an OSC message at that address
  // (an empty message, and a failure, when it never does).
  testkit::OscMessage press_until(const Bytes& control, const std::string& address) {
    const std::size_t before = runner.messages().size();
    device.send(Port::MidiCapture, {control[0], control[1], control[2]});
    std::optional<testkit::OscMessage> found;
    testkit::StandInRunner::wait_until([&] {
      const auto messages = runner.messages();
      for (std::size_t i = before; i < messages.size(); ++i) {
        if (messages[i].address == address) found = messages[i];
      }
      return found.has_value();
    });
    EXPECT_TRUE(found) << address;
    return found.value_or(testkit::OscMessage{});
  }

  testkit::StandInRunner runner;
  app::ReloadDeadlines deadlines{io.get_executor()};
  const oscquery::Endpoint endpoint{{boost::asio::ip::address_v4::loopback(), runner.port()}};
  std::optional<app::RunnerLink> link;
  std::optional<app::StateLoader> loader;
};
