// Outgoing OSC: one message with its typed arguments as the bytes of one OSC 1.0 packet.
//
//   send(util::osc_packet("/vorn/jack/transport/bpm", {125.0f}));
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace util {

// Tags i, f, d, s and T/F.
using OscOutArg = std::variant<int32_t, float, double, std::string, bool>;

// The packet of one message; empty when a float or double argument is NaN or infinite, so no
// such number leaves the controller (sending an empty packet sends nothing).
std::vector<char> osc_packet(std::string_view address, std::initializer_list<OscOutArg> args = {});
std::vector<char> osc_packet(std::string_view address, const std::vector<OscOutArg>& args);

}  // namespace util
