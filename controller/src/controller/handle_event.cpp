// The one entry of every input: top machine, then screen machine, then the knob routing.
#include <atomic>

#include "controller/input.hpp"
#include "controller/state_controller.hpp"

namespace controller {

void StateController::handle_event(const Event& event) {
  const bool moved = machines_.top_machine.process_event(event);
  if (moved) {
    if (std::holds_alternative<top::PoweringDown>(machines_.top_machine.state)) {
      device_.device_tx.send(midi::device_command(midi::DEVICE_POWER_DOWN));
    } else if (std::holds_alternative<top::Running>(machines_.top_machine.state)) {
      device_.leds.forget_layout();  // the screen drawn next applies its LED layout again
    } else if (std::holds_alternative<top::Launching>(machines_.top_machine.state)) {
      session_.quit = true;
    }
  }

  // The press that closes an overlay does not also act on the screen below; a knob touch
  // that closes it does focus the knob.
  if (std::holds_alternative<top::Running>(machines_.top_machine.state)) {
    const bool passes = !moved || std::holds_alternative<ev::Show>(event) ||
                        std::holds_alternative<ev::ViewPage>(event) ||
                        input::knob_touch(event).has_value();
    if (passes) machines_.screen_machine.process_event(event);
  }

  shared_.knob_capture.store(routes_knobs_to_controller(), std::memory_order_release);
}

// The knobs belong to the patches only on the running screens that do not use them.
bool StateController::routes_knobs_to_controller() const {
  if (!std::holds_alternative<top::Running>(machines_.top_machine.state)) return true;
  const ScreenState& s = machines_.screen_machine.state;
  if (std::holds_alternative<DeviceParamDisplay>(s)) return true;
  if (std::holds_alternative<ParamViewDisplay>(s)) return true;
  if (auto* shown = std::get_if<UserViewDisplay>(&s)) {
    if (shown->index >= user_views_.size()) return false;
    return std::next(user_views_.begin(), static_cast<std::ptrdiff_t>(shown->index))
        ->second.paramview.has_value();
  }
  return false;
}

}  // namespace controller
