// The states of the screen machine: one record per screen below the main menu. A selection
// is the highlighted row; a focus is the knob (0..7) last touched or turned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "controller/context.hpp"

namespace controller {

enum class PresetAction : uint8_t { Load, Delete, Overwrite, SetInitial };

// Rows of the fixed menus.
inline constexpr std::size_t MAIN_MENU_ROWS = 10;    // Device Params .. About
inline constexpr std::size_t GRAPH_PRESET_ROWS = 5;  // Load, Save, Overwrite, Set Initial, Delete
// Transport rows, top to bottom as drawn.
enum TransportRow : std::size_t { TempoRow, StateRow, LocationRow, TimeSignatureRow, SyncRow };
inline constexpr std::size_t TRANSPORT_ROWS = 5;

struct MainMenu {
  std::size_t selection = 0;
  bool operator==(const MainMenu&) const = default;
};
struct GraphList {
  std::size_t selection = 0;
  bool operator==(const GraphList&) const = default;
};
struct GraphPresets {
  std::size_t selection = 0;
  bool operator==(const GraphPresets&) const = default;
};
struct PresetList {
  std::size_t selection = 0;
  PresetAction action = PresetAction::Load;
  bool operator==(const PresetList&) const = default;
};
struct PatcherList {
  std::size_t selection = 0;
  bool operator==(const PatcherList&) const = default;
};
struct InstanceList {
  std::size_t selection = 0;
  std::size_t count = 0;  // instances of the kind when the list was entered
  InstanceListKind kind = InstanceListKind::Params;
  bool operator==(const InstanceList&) const = default;
};
struct DeviceParamDisplay {
  std::optional<uint8_t> focus;
  std::size_t instance = 0;  // position in param_instances
  std::size_t page = 0;
  bool operator==(const DeviceParamDisplay&) const = default;
};
struct DatarefList {
  std::size_t instance = 0;  // position in dataref_instances
  std::size_t selection = 0;
  std::size_t count = 0;  // visible data references when the list was entered
  bool operator==(const DatarefList&) const = default;
};
struct DataFileList {
  std::size_t instance = 0;
  std::size_t dataref = 0;  // index among the instance's visible data references
  std::size_t dataref_count = 0;
  std::size_t selection = 0;   // row of the data-file menu, 0 = "(empty)"
  std::size_t file_count = 0;  // rows of the data-file menu when the list was entered
  bool operator==(const DataFileList&) const = default;
};
struct ParamViewList {
  std::size_t selection = 0;
  bool operator==(const ParamViewList&) const = default;
};
struct ParamViewDisplay {
  std::optional<uint8_t> focus;
  std::size_t view = 0;  // position in view_names
  std::size_t page = 0;
  bool operator==(const ParamViewDisplay&) const = default;
};
struct UserViewList {
  std::size_t selection = 0;
  bool operator==(const UserViewList&) const = default;
};
struct UserViewDisplay {
  std::size_t index = 0;  // position in key order of user_views
  bool operator==(const UserViewDisplay&) const = default;
};
struct Transport {
  std::size_t selection = 0;  // a TransportRow
  bool operator==(const Transport&) const = default;
};
struct Tempo {
  bool operator==(const Tempo&) const = default;
};
struct Status {
  bool operator==(const Status&) const = default;
};
struct About {
  bool operator==(const About&) const = default;
};

using ScreenState =
    std::variant<MainMenu, GraphList, GraphPresets, PresetList, PatcherList, InstanceList,
                 DeviceParamDisplay, DatarefList, DataFileList, ParamViewList, ParamViewDisplay,
                 UserViewList, UserViewDisplay, Transport, Tempo, Status, About>;

}  // namespace controller
