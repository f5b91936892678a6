// The announcement of the shown screen under "/vornctl/show/": when a screen is new enough to
// announce, and the OSC message that announces it.
#pragma once

#include <optional>
#include <vector>

#include "controller/screen.hpp"

namespace app {

// True when `shown` is to be announced after `last`: another screen, or the same screen with a
// new first argument (device data display, user-view display) or a new argument of the two
// (device parameter display, device data load, parameter-view display).
bool should_echo(const std::optional<controller::ShownScreen>& last,
                 const controller::ShownScreen& shown);

// The screen's address with its arguments as 32-bit integers, as one OSC packet.
std::vector<char> show_message(const controller::ShownScreen& shown);

}  // namespace app
