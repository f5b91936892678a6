// A controller state in a temporary folder with its device MIDI ring, for the screen and
// device tests.
#pragma once

#include <memory>
#include <vector>

#include "controller/state_controller.hpp"
#include "temp_dir.hpp"

namespace controller {

struct StateFixture {
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  std::unique_ptr<StateController> state;

  explicit StateFixture(bool full_capabilities = true) {
    state = std::make_unique<StateController>(*shared, std::nullopt, dir.file("control.json"),
                                              full_capabilities);
    sent_to_device();  // the reset and the status request of the start
  }

  // Everything queued for the device since the last call, as one list of records.
  std::vector<midi::Midi> sent_to_device() {
    std::vector<midi::Midi> out;
    while (auto m = shared->to_device.pop()) out.push_back(*m);
    return out;
  }

  // The queued commands, taken out.
  std::vector<Cmd> commands() {
    std::vector<Cmd> out;
    while (auto c = state->machines().cmd_rx.try_recv()) out.push_back(*c);
    return out;
  }
};

}  // namespace controller
