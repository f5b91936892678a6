// Building and dropping the controller state, the redraw request and the JACK figures.
#include "controller/state_controller.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <jack/transport.h>

namespace controller {

// config_ is initialised from config_path_, which works because config_path_ is declared before
// config_ in the class.
StateController::StateController(rt::Shared& shared, std::optional<std::string> package_version,
                                 std::filesystem::path config_path, bool full_capabilities)
    : shared_(shared),
      config_path_(std::move(config_path)),
      config_(config::Config::read_or_default(config_path_)),
      device_(shared.to_device) {
  // One command channel: both machines get a copy of the sending end, and the receiving end is
  // stored in machines_.cmd_rx.
  auto [cmd_tx, rx] = cmd_channel();
  const CommonContext common{};
  // Each machine gets its own clone of an empty context; set_common keeps the two equal
  // afterwards.
  machines_.screen_machine = StateMachine(Context{cmd_tx, common.clone()}, MainMenu{0});
  machines_.top_machine = top::StateMachine(Context{cmd_tx, common.clone()}, top::Splash{});
  session_.package_version = std::move(package_version);
  session_.full_capabilities = full_capabilities;

  // The release store makes the volume visible to any reader that loads shared.volume with acquire
  // ordering.
  shared.volume.store(config_.volume, std::memory_order_release);

  device_.device_tx.send(midi::system_reset());

  machines_.cmd_rx = std::move(rx);
  device_.popup.until = std::chrono::steady_clock::now();

  // Ask the device for its status message (power button, battery, charger).
  device_.device_tx.send(midi::status_request());
}

StateController::~StateController() {
  config::write(config_path_, config_);
}

void StateController::redraw() {
  // Forgetting what was sent makes the next frame send the LEDs and knob colours again instead of
  // skipping unchanged ones.
  device_.leds.reset();
  device_.knob_colours.forget_sent();
}

void StateController::set_common(CommonContext context) {
  // The screen machine gets a clone and the top machine the moved original, so the two stay equal.
  machines_.screen_machine.context.common = context.clone();
  machines_.top_machine.context.common = std::move(context);
}

void TransportFigures::update(float cpu_load_percent,
                              const std::optional<TransportReading>& reading) {
  cpu_load = cpu_load_percent;
  if (!reading) return;
  jack_rolling = reading->rolling;
  const jack_position_t& pos = reading->position;
  // Without the JackPositionBBT bit, the bar, beat and signature fields are not valid. The
  // previous values are kept, while the load and rolling flag are already updated.
  if (!(pos.valid & JackPositionBBT)) return;
  // A negative bar or beat is clamped to 0 before the unsigned conversion.
  bar = static_cast<std::size_t>(std::max<int32_t>(pos.bar, 0));
  beat = static_cast<std::size_t>(std::max<int32_t>(pos.beat, 0));
  time_signature = {pos.beats_per_bar, pos.beat_type};
  // For example, tick 960 with 1920 ticks per beat gives 0.5. The max with 1.0 keeps a zero tick
  // rate from dividing by zero.
  beat_fraction = static_cast<double>(pos.tick) / std::max(pos.ticks_per_beat, 1.0);
}

boost::asio::awaitable<bool> StateController::send_osc(std::span<const char> packet) {
  if (!ws_tx_ || packet.empty()) co_return false;
  // Keeps the sink alive while it sends, even if a new connection replaces it meanwhile.
  const std::shared_ptr<OscSink> sink = ws_tx_;
  co_return co_await sink->send(packet);
}

}  // namespace controller
