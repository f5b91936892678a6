// Carries out the queued commands that act on the device and the controller itself: device
// commands, the initial-set choice, volume steps, meter resets and the battery figures.
#pragma once

#include "controller/cmd.hpp"

namespace controller {

class StateController;

// Carries out one command when it is one of the local ones; false for a command that needs
// the runner.
bool process_local_cmd(StateController& state, const Cmd& command);

}  // namespace controller
