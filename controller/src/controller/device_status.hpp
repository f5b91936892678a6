// The device's SysEx messages to the controller: the status reply becomes power-button,
// charger, battery and charge events.
#pragma once

#include <cstdint>
#include <span>

namespace controller {

class StateController;

// Handles one collected SysEx body (the bytes between F0 and F7). A status reply raises, in
// order: the power-off request or the power button, PluggedChanged, LowBatteryChanged and, when
// the charge is present, ChargeChanged. A bare reply raises nothing; any other body is
// reported on standard error as "unhandled sysex [b0, b1, ...]".
void handle_sysex(StateController& state, std::span<const uint8_t> body);

}  // namespace controller
