// The commands the state machines queue for the command processor, and the unbounded
// channel that carries them (several senders, one receiver, all on the main task).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace controller {

namespace cmd {

// Payload rows are positions in the lists of the controller state; a delta is -1 or +1.
struct DeviceCommand {
  uint8_t code;  // 2 = power button acknowledged, 5 = power off; see the device protocol
  bool operator==(const DeviceCommand&) const = default;
};
struct LoadInitialSet {
  bool operator==(const LoadInitialSet&) const = default;
};
struct OffsetDeviceParam {
  std::size_t instance;  // position in param_instances
  std::size_t param;     // knob + 8 x page
  int64_t delta;
  bool operator==(const OffsetDeviceParam&) const = default;
};
struct OffsetViewParam {
  std::size_t view;   // position in view_names
  std::size_t param;  // knob + 8 x page
  int64_t delta;
  bool operator==(const OffsetViewParam&) const = default;
};
struct OffsetUserViewParam {
  std::size_t user_view;  // position in user_views
  std::size_t knob;
  int64_t delta;
  bool operator==(const OffsetUserViewParam&) const = default;
};
struct OffsetVolume {
  int64_t delta;
  bool operator==(const OffsetVolume&) const = default;
};
struct OffsetTempo {
  int64_t delta;
  bool operator==(const OffsetTempo&) const = default;
};
struct SetTempoCoarse {
  bool coarse;
  bool operator==(const SetTempoCoarse&) const = default;
};
struct ToggleRolling {
  bool operator==(const ToggleRolling&) const = default;
};
struct ToggleSync {
  bool operator==(const ToggleSync&) const = default;
};
struct RewindTransport {
  bool operator==(const RewindTransport&) const = default;
};
struct RescanDataFiles {
  bool operator==(const RescanDataFiles&) const = default;
};
struct LoadDataFile {
  std::size_t instance;  // position in dataref_instances
  std::size_t dataref;   // index among the instance's visible data references
  std::size_t row;       // row of data_file_menu; 0 = "(empty)"
  bool operator==(const LoadDataFile&) const = default;
};
struct LoadSet {
  std::size_t row;  // row of set_names; 0 = no set
  bool operator==(const LoadSet&) const = default;
};
struct SavePreset {
  bool operator==(const SavePreset&) const = default;
};
struct LoadPreset {
  std::size_t row;  // row of preset_names
  bool operator==(const LoadPreset&) const = default;
};
struct OverwritePreset {
  std::size_t row;
  bool operator==(const OverwritePreset&) const = default;
};
struct MakePresetInitial {
  std::size_t row;
  bool operator==(const MakePresetInitial&) const = default;
};
struct DeletePreset {
  std::size_t row;
  bool operator==(const DeletePreset&) const = default;
};
struct LoadPatcher {
  std::size_t row;  // row of patcher_names
  bool operator==(const LoadPatcher&) const = default;
};
struct SetLowBattery {
  bool low;
  bool operator==(const SetLowBattery&) const = default;
};
struct SetCharge {
  uint8_t percent;
  bool operator==(const SetCharge&) const = default;
};
struct SetPlugged {
  bool plugged;
  bool operator==(const SetPlugged&) const = default;
};
struct ReloadSet {
  bool operator==(const ReloadSet&) const = default;
};
struct ClearSet {
  bool operator==(const ClearSet&) const = default;
};
struct MidiReset {
  bool operator==(const MidiReset&) const = default;
};
struct ResetMeters {
  bool operator==(const ResetMeters&) const = default;
};

}  // namespace cmd

using Cmd =
    std::variant<cmd::DeviceCommand, cmd::LoadInitialSet, cmd::OffsetDeviceParam,
                 cmd::OffsetViewParam, cmd::OffsetUserViewParam, cmd::OffsetVolume,
                 cmd::OffsetTempo, cmd::SetTempoCoarse, cmd::ToggleRolling, cmd::ToggleSync,
                 cmd::RewindTransport, cmd::RescanDataFiles, cmd::LoadDataFile, cmd::LoadSet,
                 cmd::SavePreset, cmd::LoadPreset, cmd::OverwritePreset, cmd::MakePresetInitial,
                 cmd::DeletePreset, cmd::LoadPatcher, cmd::SetLowBattery, cmd::SetCharge,
                 cmd::SetPlugged, cmd::ReloadSet, cmd::ClearSet, cmd::MidiReset, cmd::ResetMeters>;

class CmdTx;
class CmdRx;
std::pair<CmdTx, CmdRx> cmd_channel();

// Sending end; copies share one queue. Sending never waits; a default-constructed sender
// (no channel) drops what it is given.
class CmdTx {
 public:
  CmdTx() = default;
  void send(Cmd command) const {
    if (queue_) queue_->push_back(std::move(command));
  }

 private:
  friend std::pair<CmdTx, CmdRx> cmd_channel();
  explicit CmdTx(std::shared_ptr<std::deque<Cmd>> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<std::deque<Cmd>> queue_;
};

// Receiving end: takes queued commands in order, never waits.
class CmdRx {
 public:
  CmdRx() = default;
  std::optional<Cmd> try_recv() {
    if (!queue_ || queue_->empty()) return std::nullopt;
    Cmd command = std::move(queue_->front());
    queue_->pop_front();
    return command;
  }
  std::size_t size() const { return queue_ ? queue_->size() : 0; }

 private:
  friend std::pair<CmdTx, CmdRx> cmd_channel();
  explicit CmdRx(std::shared_ptr<std::deque<Cmd>> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<std::deque<Cmd>> queue_;
};

inline std::pair<CmdTx, CmdRx> cmd_channel() {
  auto queue = std::make_shared<std::deque<Cmd>>();
  return {CmdTx(queue), CmdRx(queue)};
}

}  // namespace controller
