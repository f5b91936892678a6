// The controller's own OSC vocabulary under "/vornctl/", open to any sender: display queries,
// the global knob step, screen requests and the show addresses.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string_view>

#include "controller/osc_args.hpp"

namespace controller {

class StateController;

// Handles `address` when it is one of the controller's exact addresses (which claim the
// message even when its arguments are refused); false when it is not one of them.
boost::asio::awaitable<bool> handle_control_osc(StateController& state, std::string_view address,
                                                const OscArgs& args);

}  // namespace controller
