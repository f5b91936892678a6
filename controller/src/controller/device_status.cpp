// Status reply handling.
#include "controller/device_status.hpp"

#include <iostream>

#include "controller/state_controller.hpp"
#include "midi/device_protocol.hpp"

namespace controller {

// An undecodable body is printed and dropped. A reply without a status raises nothing.
void handle_sysex(StateController& state, std::span<const uint8_t> body) {
  const auto reply = midi::decode_status(body);
  if (!reply) {
    std::cerr << midi::unhandled_sysex_line(body) << std::flush;
    return;
  }
  if (!reply->status) return;
  const midi::Status& status = *reply->status;
  // power_off is tested first, so a status with both flags raises only the PowerOff button.
  if (status.power_off) {
    state.handle_event(ev::ButtonDown{Button::PowerOff});
  } else if (status.power) {
    state.handle_event(ev::ButtonDown{Button::Power});
  }
  state.handle_event(ev::PluggedChanged{status.plugged});
  state.handle_event(ev::LowBatteryChanged{status.low_battery});
  if (status.charge) state.handle_event(ev::ChargeChanged{*status.charge});
}

}  // namespace controller
