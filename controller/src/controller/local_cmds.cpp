// The device- and controller-side commands.
#include "controller/local_cmds.hpp"

#include <algorithm>
#include <atomic>

#include "controller/state_controller.hpp"
#include "midi/device_protocol.hpp"

namespace controller {

// Dispatches on the command's alternative; any alternative not named here falls to the last branch
// and returns false.
bool process_local_cmd(StateController& state, const Cmd& command) {
  return std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, cmd::DeviceCommand>) {
          state.device().device_tx.send(midi::device_command(c.code));
        } else if constexpr (std::is_same_v<C, cmd::LoadInitialSet>) {
          state.session().load_initial = true;
        } else if constexpr (std::is_same_v<C, cmd::OffsetVolume>) {
          // Widened before adding, so volume 250 with delta +10 clamps to 255 and 3 with -10
          // clamps to 0 instead of wrapping the byte.
          const int64_t volume =
              std::clamp<int64_t>(int64_t{state.config().volume} + c.delta, 0, 255);
          // Stores only on a change; the release store publishes the new volume to readers of the
          // shared value.
          if (volume != state.config().volume) {
            state.config().volume = uint8_t(volume);
            state.shared().volume.store(uint8_t(volume), std::memory_order_release);
          }
        } else if constexpr (std::is_same_v<C, cmd::ResetMeters>) {
          // Both meter levels drop to zero.
          state.device().meter_levels = {0.0f, 0.0f};
        } else if constexpr (std::is_same_v<C, cmd::SetCharge>) {
          state.update_common([&](CommonContext& common) { common.charge = c.percent; });
        } else if constexpr (std::is_same_v<C, cmd::SetTempoCoarse>) {
          // A coarse step of 5 BPM, otherwise 1.
          state.transport().bpm_step = c.coarse ? 5.0f : 1.0f;
        } else {
          return false;
        }
        return true;
      },
      command);
}

}  // namespace controller
