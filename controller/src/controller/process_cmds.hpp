// The command drain: the commands the machines queued during a frame, carried out in order
// under the controller lock, the local ones at once, the runner's each awaited before the next.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace controller {

class StateController;

// Carries out the queued commands in order until the queue is empty or a command ends the
// drain (those behind it stay queued for the next frame).
boost::asio::awaitable<void> process_cmds(StateController& state);

}  // namespace controller
