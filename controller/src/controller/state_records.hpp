// The records the controller state is made of, apart from the runner model: the parameter
// views, the menus' lists, the transport figures, what the device shows, the two machines
// with their command queue, and what this run has seen of the runner and the companions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <jack/types.h>

#include "controller/cmd.hpp"
#include "controller/popup.hpp"
#include "controller/screen.hpp"
#include "controller/screen_machine.hpp"
#include "controller/top/top_machine.hpp"
#include "midi/device_tx.hpp"
#include "midi/leds.hpp"
#include "view/param_view.hpp"

namespace controller {

// The runner's parameter views and what the screens list of them.
struct ParamViews {
  std::vector<view::ParamView> param_views;
  std::vector<std::size_t> view_order;
  std::vector<std::string> view_names;                // listed views, in view order
  std::vector<std::vector<std::size_t>> view_params;  // per listed view, knob order
  std::unordered_map<std::string, std::size_t> view_by_address;

  // Puts `param_views` into the order of `view_order` (swap-remove, then the rest).
  void sort();
  // Forgets every view and its list address.
  void clear();
};

// The menus' lists of names and which entries are current.
struct Menus {
  std::vector<std::string> set_names;  // sorted; "<empty>" first once loaded
  std::optional<std::string> current_set_name;
  std::optional<std::size_t> current_set_index;  // position in set_names
  std::vector<std::string> preset_names;
  std::optional<std::string> loaded_preset;
  std::optional<std::size_t> loaded_preset_index;  // position in preset_names
  std::vector<std::string> patcher_names;
  std::vector<std::string> user_view_list;
  std::vector<std::string> data_files;      // sorted file names of the data-file folder
  std::vector<std::string> data_file_menu;  // "(empty)" + data_files
};

// One frame's reading of the JACK transport.
struct TransportReading {
  bool rolling = false;
  jack_position_t position{};  // bar/beat/tick are read only when JackPositionBBT is valid
};

// The transport as the runner reports it and JACK shows it, and the audio CPU load.
struct TransportFigures {
  bool rolling = false;
  bool sync = true;
  bool jack_rolling = false;
  float bpm = 100.0f;
  float bpm_step = 1.0f;  // 5.0 while the coarse tempo mode is held
  std::size_t bar = 1, beat = 1;
  double beat_fraction = 1.0;                          // tick / ticks per beat
  std::pair<float, float> time_signature{4.0f, 4.0f};  // beats per bar, beat type
  double cpu_load = 100.0;                             // percent

  // Takes one frame's JACK figures; `reading` is none when the query failed (the transport
  // fields keep their values).
  void update(float cpu_load_percent, const std::optional<TransportReading>& reading);
};

// What the device is known to show and the way to it: the LEDs with the layout applied last,
// the wanted and last sent knob colours, the popup, the volume overlay's meters and the
// screen last announced under "/vornctl/show/".
struct DeviceDisplay {
  explicit DeviceDisplay(rt::MidiRing& to_device) : device_tx(to_device) {}

  midi::DeviceTx device_tx;  // LED, knob-colour, reset and SysEx messages to the device
  midi::LedCache leds;
  midi::KnobColours knob_colours;
  Popup popup;
  std::array<float, 2> meter_levels{0, 0};  // smoothed levels of the volume overlay
  std::optional<ShownScreen> shown_screen;
};

// Both state machines and the queue of the commands they raise.
struct Machines {
  StateMachine screen_machine;
  top::StateMachine top_machine;
  CmdRx cmd_rx;
};

// A companion program that ended: its file name and its exit status or spawn error.
struct CrashedApp {
  std::string name;
  std::variant<int, std::string> result;
};

// What this run of the controller knows of itself, the runner and the companions.
struct Session {
  std::optional<std::string> package_version;
  std::optional<std::string> runner_version;
  std::optional<CrashedApp> crashed_app;  // once set, stays set
  bool full_capabilities = true;
  bool load_initial = true;
  bool initial_sent = false;
  bool quit = false;  // set on launch; ends the main loop
};

}  // namespace controller
