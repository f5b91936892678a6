// Carries out the queued commands that talk to the runner or show popups: parameter and tempo
// steps, transport, sets, presets, patchers, data files, battery reports and the power-menu
// actions. Runs under the controller lock, each OSC send awaited before the next command.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "controller/cmd.hpp"

namespace controller {

class StateController;

// A runner value younger than this is not yet taken over by a knob step, so that a knob
// turned quickly steps from the value it shows rather than from an older echo.
inline constexpr std::chrono::milliseconds PENDING_SETTLE{50};

// Carries out one command. False when the command ends this frame's drain (a data-file row
// beyond the list), leaving the commands behind it queued.
boost::asio::awaitable<bool> process_runner_cmd(StateController& state, const Cmd& command);

// One knob step on parameter `param` (a position in `params`): the parameter's own step or the
// global one, up when `delta` > 0, else down, kept within 0..1, sent as its normalized value.
boost::asio::awaitable<void> offset_param(StateController& state, std::size_t param, int64_t delta);

// Lists the data-file folder into `data_files` and the data-file menu.
void rescan_data_files(StateController& state);

}  // namespace controller
