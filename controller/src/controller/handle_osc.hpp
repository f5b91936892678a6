// Every incoming OSC message, from the UDP port or the runner's WebSocket, matched in a fixed
// order: a parameter view's list, the exact addresses (controller vocabulary, show addresses,
// runner values), the alias, metadata and step patterns, then the parameter and data
// reference address tables. Called with the controller lock held; malformed input changes
// nothing.
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <string>

namespace controller {

class StateController;

boost::asio::awaitable<void> handle_osc(StateController& state,
                                        const osc::ReceivedMessage& message);

// "/vorn/inst/control/sets/views/list/<view index>/params": where the runner reports a view's
// parameters.
std::string view_list_address(std::size_t view_index);
// Maps each view's list address to its position in `param_views`.
void index_view_addresses(StateController& state);

// After the view order or a view's list changed: the listed views, their parameters and pages
// rebuilt into both machines' contexts.
void refresh_views(StateController& state);

}  // namespace controller
